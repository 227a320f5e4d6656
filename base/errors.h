#pragma once
// Error policy. Inside the module, anything that ends an operation is an
// exception derived from rs::Error carrying the message the user or the host
// sees. Expected outcomes (no row, no logo) are values, not exceptions. At the
// library's exports every exception is caught and turned into the boundary's
// error signal; inside a window the widget layer shows it in the standard
// error box. Messages never contain a password.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rs {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is not the number, date or value it should be.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// Reading or writing a file failed.
class IoError : public Error {
 public:
  using Error::Error;
};

// Formats a message with %s placeholders, as the module's message texts
// are written ("Field '%s' not found"): each "%s" is replaced, in order, by
// the next argument (arguments are not scanned again). A "%s" without an
// argument stays as it is; arguments without a "%s" are ignored.
std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace rs
