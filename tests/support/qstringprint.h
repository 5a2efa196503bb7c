#pragma once
// Texts in GoogleTest's failure messages: the characters of a QString in
// quotes, so that an empty text or trailing blanks show.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
