#pragma once

#include <QString>

#include <exception>
#include <string>

// Base of the program's own failures: each carries the description text shown to the user.
// Running out of memory is reported as std::bad_alloc, not as one of these.
class CFailure : public std::exception {
public:
    explicit CFailure(QString message);

    const QString& GetMessage() const { return m_strMessage; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_strMessage;
    std::string m_utf8;
};

// A position outside a collection, or another argument that an operation cannot take.
class CInvalidArgException : public CFailure {
public:
    using CFailure::CFailure;
};
