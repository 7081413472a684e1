#pragma once
// How code reaches a process-wide service (its getInstance()): the instance
// that the game's owner of services made (app/Services builds them in one
// ordered list and takes them down in its reverse order), or, where no owner
// runs (tests, tools), one made on first use and destroyed at exit. `find`
// gives none while there is no instance (not made yet, or taken down): the
// release steps of objects, which may run while the services go, use it.
// Main thread only.

template <class T> class ProcessService {
public:
    static T& get()
    {
        if (!owned_ && make_)
            make_(makeContext_);
        if (owned_)
            return *owned_;
        if (!firstUse_)
            makeOnFirstUse();
        return *firstUse_;
    }

    static T* find() { return owned_ ? owned_ : firstUse_; }

    // For the owner: its instance from now on (null: none any more).
    static void set(T* service) { owned_ = service; }
    // For the owner: how it makes its instance when first asked (null: no
    // more).
    static void setMaker(void (*make)(void*), void* context)
    {
        make_ = make;
        makeContext_ = context;
    }
    // True when an instance was made on first use (without the owner).
    static bool madeOnFirstUse() { return firstUse_ != nullptr; }

private:
    // Made at the first call without an owner, destroyed at exit.
    struct FirstUse {
        T service;
        FirstUse() { firstUse_ = &service; }
        ~FirstUse() { firstUse_ = nullptr; }
    };
    static void makeOnFirstUse() { static FirstUse holder; }

    static inline T* owned_ = nullptr;
    static inline T* firstUse_ = nullptr;
    static inline void (*make_)(void*) = nullptr;
    static inline void* makeContext_ = nullptr;
};
