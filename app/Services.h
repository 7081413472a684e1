#pragma once
// The owner of the process-wide services. It builds them in one list, each
// after what it uses (Services.cpp holds the list), and takes them down in
// the reverse order of that list when it goes, after the game's own
// tear-down has run. While it lives, each service's getInstance() gives the
// instance it owns. A service whose making has effects of its own (the sound
// manager opens the audio device and reads its volumes) is made when it is
// first asked for, after the configuration has been read, but still goes in
// its place in the list. Made first by the entry function; main thread only.

#include <memory>
#include <string>
#include <vector>

class Services {
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The services in the order of the list, and whether each is made yet.
    struct Entry {
        std::string name;
        bool made;
    };
    std::vector<Entry> entries() const;

    class Slot;

private:
    enum class When { AtOnce, OnFirstUse };
    template <class T> void add(const char* name, When when);

    std::vector<std::unique_ptr<Slot>> slots_;
};
