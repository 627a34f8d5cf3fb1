#pragma once

// Readable names for parameterised test cases.
//
// GoogleTest lists a parameterised test with the printed value of its case, and the CTest names
// are made from that listing. A case type without a printer prints as its raw bytes, padding
// included, so its names would change from one build to the next. GLIM_CASE_NAME gives a case
// type the printer that prints the case as one of its fields, the case's name:
//
//     struct SizeCase
//     {
//         const char *name;
//         int width;
//     };
//     GLIM_CASE_NAME(SizeCase, name);
//
// Put it right after the type, in the type's namespace: GoogleTest calls PrintTo unqualified, so
// only argument-dependent lookup finds it there. The field is anything std::ostream prints as
// text (a string literal, std::string, a number); the names of the cases of one table must differ,
// and they must not hold addresses, line breaks or numbers that rounding may change.
//
// No Qt here: the engine's suites use it too.

#include <ostream>

#define GLIM_CASE_NAME(Type, field)                                                                \
    inline void PrintTo(const Type &namedCase, std::ostream *out)                                  \
    {                                                                                              \
        *out << namedCase.field;                                                                   \
    }                                                                                              \
    static_assert(true, "GLIM_CASE_NAME ends with a semicolon, like a declaration")
