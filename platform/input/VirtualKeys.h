#pragma once

#include <cstdint>

// Key codes of the game: the Win32 virtual-key numbering the data and the
// gameplay code are written against. The input layer translates SDL
// scancodes (physical positions, US layout) and mouse buttons into these.
namespace platform::vk {

constexpr uint32_t kLeftButton = 0x01;
constexpr uint32_t kRightButton = 0x02;
constexpr uint32_t kMiddleButton = 0x04;
constexpr uint32_t kXButton1 = 0x05;
constexpr uint32_t kXButton2 = 0x06;
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kAlt = 0x12;
constexpr uint32_t kPause = 0x13;
constexpr uint32_t kCapital = 0x14;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t kDigit0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr uint32_t kLetterA = 0x41; // 'A'..'Z' are 0x41..0x5A
constexpr uint32_t kNumpad0 = 0x60; // numpad 0..9 are 0x60..0x69
constexpr uint32_t kMultiply = 0x6A;
constexpr uint32_t kAdd = 0x6B;
constexpr uint32_t kSubtract = 0x6D;
constexpr uint32_t kDecimal = 0x6E;
constexpr uint32_t kDivide = 0x6F;
constexpr uint32_t kF1 = 0x70; // F1..F12 are 0x70..0x7B
constexpr uint32_t kF4 = 0x73;
constexpr uint32_t kLeftShift = 0xA0;
constexpr uint32_t kRightShift = 0xA1;
constexpr uint32_t kLeftControl = 0xA2;
constexpr uint32_t kRightControl = 0xA3;
constexpr uint32_t kLeftAlt = 0xA4;
constexpr uint32_t kRightAlt = 0xA5;
constexpr uint32_t kOemSemicolon = 0xBA;
constexpr uint32_t kOemPlus = 0xBB;
constexpr uint32_t kOemComma = 0xBC;
constexpr uint32_t kOemMinus = 0xBD;
constexpr uint32_t kOemPeriod = 0xBE;
constexpr uint32_t kOemSlash = 0xBF;
constexpr uint32_t kOemTilde = 0xC0;
constexpr uint32_t kOemOpenBracket = 0xDB;
constexpr uint32_t kOemBackslash = 0xDC;
constexpr uint32_t kOemCloseBracket = 0xDD;
constexpr uint32_t kOemQuote = 0xDE;

constexpr uint32_t kCount = 256; // codes are 0..255

constexpr uint32_t letter(char upper) { return kLetterA + static_cast<uint32_t>(upper - 'A'); }
constexpr uint32_t digit(int d) { return kDigit0 + static_cast<uint32_t>(d); }

} // namespace platform::vk
