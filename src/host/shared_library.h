// A shared object opened when a part of the program first needs it: a run that never uses
// that part maps none of its pages.
#pragma once

#include <string>

class SharedLibrary {
  public:
    // Opens the installed library `name` (a soname such as "libacl.so.1"); kept open for the
    // rest of the run, as its functions may still be running on another thread at exit.
    explicit SharedLibrary(const char* name);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // True when the library and every function asked for so far were found.
    bool usable() const { return failure_.empty(); }
    // The loader's words for what was missing ("libacl.so.1: cannot open shared object file:
    // ..."); empty while usable.
    const std::string& failure() const { return failure_; }
    // Sets `function` to the library's function `name`; nullptr (and a failure) when missing.
    template <typename Function>
    void find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(address(name));
    }

  private:
    void* address(const char* name);

    void* handle_ = nullptr;
    std::string failure_;
};
