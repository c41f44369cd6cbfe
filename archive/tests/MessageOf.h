#pragma once

#include <string>

// The message of the E that f raises, or "(no error)" when it raises nothing.
template <class E, class F> std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}
