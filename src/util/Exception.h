#pragma once

#include "util/String.h"

#include <stdexcept>

// Base of every exception the system throws; keeps its own copy of the message.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const util::String& message);
    ~Exception() override;
    const char* what() const noexcept override;

private:
    util::String m_message;
};

// A broken internal rule: a programming error.
class BadCoderException : public Exception
{
public:
    using Exception::Exception;
    ~BadCoderException() override;
};

// Bad input data or a failing outside resource.
class BadDataException : public Exception
{
public:
    using Exception::Exception;
    ~BadDataException() override;
};

// The system cannot go on.
class FatalException : public Exception
{
public:
    using Exception::Exception;
    ~FatalException() override;
};

// A file that cannot be read or has the wrong form.
class FileReadException : public BadDataException
{
public:
    using BadDataException::BadDataException;
    ~FileReadException() override;
};
