#pragma once

#include <stdexcept>
#include <string>

namespace framework {

// The framework's error classes. The message is the text the user sees in the error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file that cannot be opened: "Cannot open file "<path>". <reason>".
// A deliberate stop: a component refused to be made or an operation was called off. The
// application shows no error box for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// "List index out of bounds (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
};

// "'%s' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// "Bitmap image is not valid" and other picture errors.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Errors of the form description reader (unknown property, bad value, unknown class...).
class EReadError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace framework
