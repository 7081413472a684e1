/*
 * Walks the source one line at a time, copying the lines that are in effect and leaving an empty
 * line for the rest. Two things carry over between lines: the macro table, changed by each active
 * define and undef, and a stack with one entry per open conditional, whose top tells whether text
 * is being taken. Conditions go to a recursive evaluator that reads the same table, so a line sees
 * only the macros defined above it. The first error ends the run with its line number and leaves
 * `ok` false, with whatever text was produced until then still in the result.
 */
#include "platform/gpu/effect/EffectPreprocessor.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

namespace gpu {
namespace {

constexpr int kMaxMacroDepth = 32;           // nested macro evaluation in #if
// The depth limit alone is not enough: where each macro names the next one twice, 13 levels cost
// 8191 evaluations and pass, 14 would cost 16383 and are refused, and 32 levels would need
// billions.
constexpr int kMaxMacroExpansions = 10000;   // macro values evaluated for one #if line
constexpr size_t kMaxConditionalDepth = 256; // nested #if blocks
// Counts parser calls, not source characters: one parenthesis costs two levels, because it passes
// through both parseUnary and parseBinary.
constexpr int kMaxExpressionNesting = 400;   // operators and parentheses inside one #if expression

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
// Newline is absent because callers work on single lines; '\r' is included so that files with CRLF
// endings parse the same way.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the same characters, so the string behind it must outlive the result.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Drops a trailing // comment and any /* */ comments inside one directive line.
std::string stripLineComments(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/')
            break;
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            out += ' ';
            // Lands on the closing '/', which the loop's own increment then steps over.
            i = end + 1;
            continue;
        }
        out += s[i];
    }
    return out;
}

using MacroTable = std::map<std::string, std::string, std::less<>>;

// Integer expression of an #if line: precedence climbing over the usual C
// operators. Unsigned arithmetic where C would overflow, so nothing is UB.
class ExpressionEvaluator {
public:
    // `expansions` points to a counter shared by the whole tree of evaluators for one condition.
    // The text and the table are only referenced, so both must stay alive and unchanged during
    // evaluation.
    ExpressionEvaluator(std::string_view text, const MacroTable& macros, int depth, int* expansions)
        : text_(text), macros_(macros), depth_(depth), expansions_(expansions)
    {
    }

    // Succeeds only if the whole text is used up: "1 2" parses 1 and then fails on the rest.
    // `error` is written only on failure.
    std::optional<int64_t> evaluate(std::string& error)
    {
        std::optional<int64_t> v = parseBinary(0);
        skipSpace();
        if (v && pos_ != text_.size()) {
            fail("unexpected text in expression");
            v.reset();
        }
        if (!v)
            error = error_.empty() ? "bad expression" : error_;
        return v;
    }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }
    void fail(const char* message)
    {
        // The first message wins, since it is the closest to the cause; callers further up may
        // fail again while unwinding.
        if (error_.empty())
            error_ = message;
    }
    // Consumes `op` if it comes next after spaces, otherwise leaves the position at the next
    // non-space character. It compares plain characters and does not check what follows the token.
    bool match(std::string_view op)
    {
        skipSpace();
        if (text_.substr(pos_, op.size()) == op) {
            pos_ += op.size();
            return true;
        }
        return false;
    }

    struct BinaryOp {
        std::string_view token;
        int precedence;
    };
    // Longer tokens first so that "<<" is not read as "<".
    static constexpr BinaryOp kOps[] = {
        {"||", 1}, {"&&", 2}, {"==", 6}, {"!=", 6}, {"<<", 8}, {">>", 8}, {"<=", 7}, {">=", 7}, {"|", 3},
        {"^", 4},  {"&", 5},  {"<", 7},  {">", 7},  {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
    };

    // Looks without consuming, because parseBinary may find the operator too weak and leave it for
    // an outer call.
    const BinaryOp* peekOp()
    {
        skipSpace();
        for (const BinaryOp& op : kOps) {
            if (text_.substr(pos_, op.token.size()) == op.token) {
                // "&" must not be the first half of "&&", "|" of "||".
                if (op.token.size() == 1 && pos_ + 1 < text_.size() && text_[pos_ + 1] == op.token[0] &&
                    (op.token[0] == '&' || op.token[0] == '|'))
                    continue;
                return &op;
            }
        }
        return nullptr;
    }

    // Reads an operand, then folds in operators as long as they bind at least as tightly as
    // `minPrecedence`. In "1 + 2 * 3" the right side of + is parsed with minimum 10, so it takes 2
    // * 3 = 6 and the result is 7.
    std::optional<int64_t> parseBinary(int minPrecedence)
    {
        if (++nesting_ > kMaxExpressionNesting) {
            --nesting_;
            fail("expression too deep");
            return std::nullopt;
        }
        std::optional<int64_t> lhs = parseUnary();
        while (lhs) {
            const BinaryOp* op = peekOp();
            if (!op || op->precedence < minPrecedence)
                break;
            pos_ += op->token.size();
            // The + 1 makes operators of equal rank group to the left: in "10 - 4 - 3" the inner
            // call returns 4 at the second minus, giving 6 and then 3.
            std::optional<int64_t> rhs = parseBinary(op->precedence + 1);
            if (!rhs) {
                lhs.reset();
                break;
            }
            lhs = apply(op->token, *lhs, *rhs);
        }
        --nesting_;
        return lhs;
    }

    // Takes operands that are already evaluated. The comparisons and logical operators yield 1 or
    // 0; the order of the tests does not matter because `op` is a complete token from kOps.
    std::optional<int64_t> apply(std::string_view op, int64_t a, int64_t b)
    {
        uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
        if (op == "||")
            return (a || b) ? 1 : 0;
        if (op == "&&")
            return (a && b) ? 1 : 0;
        if (op == "|")
            return a | b;
        if (op == "^")
            return a ^ b;
        if (op == "&")
            return a & b;
        if (op == "==")
            return a == b ? 1 : 0;
        if (op == "!=")
            return a != b ? 1 : 0;
        if (op == "<")
            return a < b ? 1 : 0;
        if (op == ">")
            return a > b ? 1 : 0;
        if (op == "<=")
            return a <= b ? 1 : 0;
        if (op == ">=")
            return a >= b ? 1 : 0;
        // A negative count turns into a huge unsigned one, so it takes the same path as 64 and
        // above: "1 << -1" gives 0. Shifting by 64 or more directly would be undefined.
        if (op == "<<")
            return static_cast<int64_t>(ub >= 64 ? 0 : ua << ub);
        // For large counts the result is what repeated sign filling would leave: -1 for a negative
        // value, 0 otherwise.
        if (op == ">>")
            return ub >= 64 ? (a < 0 ? -1 : 0) : (a >> ub);
        if (op == "+")
            return static_cast<int64_t>(ua + ub);
        if (op == "-")
            return static_cast<int64_t>(ua - ub);
        if (op == "*")
            return static_cast<int64_t>(ua * ub);
        if (b == 0) {
            fail("division by zero in expression");
            return std::nullopt;
        }
        // The smallest int64 divided by -1 does not fit and can trap on some processors, even for
        // %. Negating as unsigned wraps back to the same value, and the remainder is 0 for every
        // dividend.
        if (b == -1)
            return op == "/" ? static_cast<int64_t>(0 - ua) : 0;
        return op == "/" ? a / b : a % b;
    }

    std::optional<int64_t> parseUnary()
    {
        // "!!!!...": every operator is one level deeper.
        struct Depth {
            int& n;
            explicit Depth(int& counter) : n(++counter) { }
            ~Depth() { --n; }
        } depth(nesting_);
        if (nesting_ > kMaxExpressionNesting) {
            fail("expression too deep");
            return std::nullopt;
        }
        skipSpace();
        if (match("!")) {
            auto v = parseUnary();
            return v ? std::optional<int64_t>(*v ? 0 : 1) : std::nullopt;
        }
        if (match("~")) {
            auto v = parseUnary();
            return v ? std::optional<int64_t>(~*v) : std::nullopt;
        }
        if (match("-")) {
            auto v = parseUnary();
            // Negates as unsigned so that the smallest int64 wraps to itself instead of
            // overflowing.
            return v ? std::optional<int64_t>(static_cast<int64_t>(0 - static_cast<uint64_t>(*v))) : std::nullopt;
        }
        if (match("+"))
            return parseUnary();
        return parsePrimary();
    }

    std::optional<int64_t> parsePrimary()
    {
        skipSpace();
        if (pos_ >= text_.size()) {
            fail("missing operand");
            return std::nullopt;
        }
        char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            // Starts again at precedence 0, so any operator is allowed inside; the inner call
            // stops at ")" because that is not in kOps.
            auto v = parseBinary(0);
            if (v && !match(")")) {
                fail("missing )");
                return std::nullopt;
            }
            return v;
        }
        if (c >= '0' && c <= '9')
            return parseNumber();
        if (isIdentStart(c)) {
            size_t start = pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            std::string_view name = text_.substr(start, pos_ - start);
            if (name == "defined")
                return parseDefined();
            return macroValue(name);
        }
        fail("unexpected character in expression");
        return std::nullopt;
    }

    std::optional<int64_t> parseNumber()
    {
        int base = 10;
        if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
            base = 16;
            // from_chars does not accept a 0x prefix, so it is skipped here and the base passed
            // instead.
            pos_ += 2;
        }
        uint64_t value = 0;
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        // Reads the full unsigned range and fails on overflow instead of wrapping. The cast at the
        // end keeps the bits, so 0xFFFFFFFFFFFFFFFF becomes -1.
        auto [ptr, ec] = std::from_chars(begin, end, value, base);
        if (ec != std::errc() || ptr == begin) {
            fail("bad number in expression");
            return std::nullopt;
        }
        pos_ += static_cast<size_t>(ptr - begin);
        // Suffixes such as u or UL are skipped and have no effect on the arithmetic. Other letters
        // stay in the text and make evaluate() fail.
        while (pos_ < text_.size() &&
               (text_[pos_] == 'u' || text_[pos_] == 'U' || text_[pos_] == 'l' || text_[pos_] == 'L'))
            ++pos_;
        return static_cast<int64_t>(value);
    }

    // Accepts both "defined X" and "defined(X)". The name is looked up but its value is not
    // evaluated, so a macro whose value is no expression can still be tested here.
    std::optional<int64_t> parseDefined()
    {
        bool paren = match("(");
        skipSpace();
        size_t start = pos_;
        while (pos_ < text_.size() && isIdentChar(text_[pos_]))
            ++pos_;
        if (start == pos_) {
            fail("defined needs a name");
            return std::nullopt;
        }
        std::string_view name = text_.substr(start, pos_ - start);
        if (paren && !match(")")) {
            fail("missing ) after defined");
            return std::nullopt;
        }
        return macros_.find(name) != macros_.end() ? 1 : 0;
    }

    // Unknown names and macros with an empty value count as 0. Other values are evaluated as
    // complete expressions, not pasted in as text: with A defined as "1 + 1", "A * 2" gives 4.
    std::optional<int64_t> macroValue(std::string_view name)
    {
        auto it = macros_.find(name);
        if (it == macros_.end())
            return 0;
        std::string_view value = trim(it->second);
        if (value.empty())
            return 0;
        // Also what ends a macro that refers to itself, directly or through others.
        if (depth_ >= kMaxMacroDepth) {
            fail("macro nesting too deep");
            return std::nullopt;
        }
        // Macros that each name others twice grow exponentially; bound the work.
        if (++*expansions_ > kMaxMacroExpansions) {
            fail("expression too complex");
            return std::nullopt;
        }
        // The inner evaluator starts with its own nesting count of 0, so total recursion is
        // bounded by the nesting limit times the number of macro levels.
        ExpressionEvaluator inner(value, macros_, depth_ + 1, expansions_);
        std::string innerError;
        std::optional<int64_t> v = inner.evaluate(innerError);
        // Messages about the inside of a macro would puzzle someone reading the condition, so they
        // become one general message. Only the complexity error passes through unchanged, at every
        // level.
        if (!v && error_.empty())
            error_ =
                innerError.rfind("expression too complex", 0) == 0 ? innerError : "macro value is not an expression";
        return v;
    }

    std::string_view text_;
    const MacroTable& macros_;
    int depth_;
    int* expansions_;
    int nesting_ = 0;
    size_t pos_ = 0;
    std::string error_;
};

// State of one open conditional block. At most one branch can become active, and none can when
// `parentActive` is false. For "#if 0, #elif 1, #else", `taken` starts false, the elif sets it
// together with `active`, and the else then stays inactive.
struct Conditional {
    bool parentActive; // the enclosing text is taken
    bool taken;        // some branch of this block was already taken
    bool active;       // the current branch is taken
    bool sawElse;
};

std::string lineError(int line, std::string_view message)
{
    std::string s = "line ";
    s += std::to_string(line);
    s += ": ";
    s += message;
    return s;
}

} // namespace

PreprocessResult preprocessEffect(std::string_view source, const std::vector<EffectMacro>& macros)
{
    PreprocessResult result;
    MacroTable table;
    // A name given twice keeps its last value. These macros enter only the table; no define line
    // is written to the output for them.
    for (const EffectMacro& m : macros)
        table[m.name] = m.value;

    std::vector<Conditional> stack;
    bool inBlockComment = false;
    int lineNumber = 0;
    size_t pos = 0;
    result.text.reserve(source.size());
    // The <= lets a source that is empty or ends in a newline run once more for its last, empty
    // line, which keeps the line count equal.
    while (pos <= source.size()) {
        size_t eol = source.find('\n', pos);
        bool last = eol == std::string_view::npos;
        std::string_view line = source.substr(pos, last ? std::string_view::npos : eol - pos);
        ++lineNumber;
        // Taken before the directive is handled, so it describes the text around the line, not the
        // branch the line may open.
        bool active = stack.empty() || stack.back().active;

        std::string_view body = trim(line);
        // Must be computed before the scan below, which moves inBlockComment on to its state at
        // the end of this line.
        bool directive = !inBlockComment && !body.empty() && body.front() == '#';

        // Track /* */ across lines so a '#' inside a comment is not a directive.
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            if (inBlockComment) {
                if (line[i] == '*' && line[i + 1] == '/') {
                    inBlockComment = false;
                    ++i;
                }
            } else if (line[i] == '/' && line[i + 1] == '/') {
                break;
            } else if (line[i] == '/' && line[i + 1] == '*') {
                inBlockComment = true;
                ++i;
            }
        }

        if (directive) {
            // `r`, `keyword` and `args` are views into `rest`, so it has to live until the
            // directive is finished.
            std::string rest = stripLineComments(body.substr(1));
            std::string_view r = trim(rest);
            size_t n = 0;
            while (n < r.size() && isIdentChar(r[n]))
                ++n;
            std::string_view keyword = r.substr(0, n);
            std::string_view args = trim(r.substr(n));
            auto firstName = [&]() {
                size_t k = 0;
                while (k < args.size() && isIdentChar(args[k]))
                    ++k;
                return args.substr(0, k);
            };
            // Evaluates `args` with a fresh expansion budget for this line. On false the error is
            // already in `result` and the caller only has to return.
            auto evaluate = [&](bool& value) {
                int expansions = 0;
                ExpressionEvaluator eval(args, table, 0, &expansions);
                std::string err;
                std::optional<int64_t> v = eval.evaluate(err);
                if (!v) {
                    result.error = lineError(lineNumber, err);
                    return false;
                }
                value = *v != 0;
                return true;
            };
            bool keep = false;
            if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
                if (stack.size() >= kMaxConditionalDepth) {
                    result.error = lineError(lineNumber, "conditionals nested too deep");
                    return result;
                }
                bool cond = false;
                // In skipped text the condition is not evaluated, so errors in it go unreported;
                // the block is still pushed so that its #endif finds a match.
                if (active) {
                    if (keyword == "if") {
                        if (!evaluate(cond))
                            return result;
                    } else {
                        std::string_view name = firstName();
                        if (name.empty()) {
                            result.error = lineError(lineNumber, "#ifdef needs a name");
                            return result;
                        }
                        // True when "is defined" agrees with "asked for defined", which serves
                        // ifdef and ifndef with one lookup.
                        cond = (table.find(name) != table.end()) == (keyword == "ifdef");
                    }
                }
                stack.push_back({active, active && cond, active && cond, false});
            } else if (keyword == "elif") {
                if (stack.empty() || stack.back().sawElse) {
                    result.error = lineError(lineNumber, "#elif without #if");
                    return result;
                }
                Conditional& c = stack.back();
                bool cond = false;
                // Once a branch was taken, later conditions are not evaluated, so a bad expression
                // there does no harm.
                if (c.parentActive && !c.taken) {
                    if (!evaluate(cond))
                        return result;
                }
                c.active = c.parentActive && !c.taken && cond;
                c.taken = c.taken || c.active;
            } else if (keyword == "else") {
                if (stack.empty() || stack.back().sawElse) {
                    result.error = lineError(lineNumber, "#else without #if");
                    return result;
                }
                Conditional& c = stack.back();
                c.sawElse = true;
                c.active = c.parentActive && !c.taken;
                // Set even when the else is inactive; together with `sawElse` it closes the block
                // to further branches.
                c.taken = true;
            } else if (keyword == "endif") {
                if (stack.empty()) {
                    result.error = lineError(lineNumber, "#endif without #if");
                    return result;
                }
                stack.pop_back();
            } else if (!active) {
                // Any other directive in a skipped branch is ignored.
            } else if (keyword == "define") {
                std::string_view name = firstName();
                if (name.empty() || !isIdentStart(name.front())) {
                    result.error = lineError(lineNumber, "#define needs a name");
                    return result;
                }
                std::string_view after = args.substr(name.size());
                // Checked before trimming, because only a parenthesis directly after the name
                // means parameters: "A(x)" is refused while "A (1)" defines the value "(1)".
                if (!after.empty() && after.front() == '(') {
                    result.error = lineError(lineNumber, "function-like macros are not supported");
                    return result;
                }
                // A second define of the same name replaces the first without an error. The value
                // has lost its comments, while the output line keeps them.
                table[std::string(name)] = std::string(trim(after));
                keep = true;
            } else if (keyword == "undef") {
                std::string_view name = firstName();
                auto it = table.find(name);
                if (it != table.end())
                    table.erase(it);
                keep = true;
            } else if (keyword == "error") {
                result.error = lineError(lineNumber, std::string("#error ") + std::string(args));
                return result;
            } else if (keyword == "include") {
                result.error = lineError(lineNumber, "#include is not supported");
                return result;
            } else if (keyword == "line" || keyword == "extension" || keyword == "pragma") {
                keep = true;
            } else {
                result.error = lineError(lineNumber, "unknown directive");
                return result;
            }
            // Conditional lines leave `keep` false and come out empty; kept ones are copied as
            // written, with indentation and comments.
            if (keep)
                result.text.append(line);
        } else if (active) {
            result.text.append(line);
        }
        if (last)
            break;
        // Added for every line, kept or not, which is what holds the line numbers in place.
        result.text.push_back('\n');
        pos = eol + 1;
    }
    if (!stack.empty()) {
        // Carries the number of the last line, not that of the #if left open.
        result.error = lineError(lineNumber, "missing #endif");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace gpu
