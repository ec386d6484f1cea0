/*
 * Keeps the message in the base class, where what() reads it for every derived type; the pointer
 * it returns lives as long as the exception object.
 */
#include "util/Exception.h"

Exception::Exception(const util::String& message) : std::runtime_error(message), m_message(message)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_message.c_str();
}

BadCoderException::~BadCoderException() = default;
BadDataException::~BadDataException() = default;
FatalException::~FatalException() = default;
FileReadException::~FileReadException() = default;
