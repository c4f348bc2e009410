#pragma once
// A failed HTTP exchange: the status code of the answer, or -1 when there was none
// (connection failure, "Network error"). Callers sort failures by status range. The
// message never carries request headers (keys, cookies).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Varnok {

class HttpResponseException : public std::runtime_error {
 public:
  HttpResponseException(int64_t statusCode, std::string errorMessage)
      : std::runtime_error(errorMessage), StatusCode(statusCode), ErrorMessage(std::move(errorMessage)) {}
  int64_t StatusCode;
  std::string ErrorMessage;
};

}  // namespace Varnok
