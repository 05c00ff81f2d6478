#pragma once
// The platform's HTTP client: libcurl on the desktop (CurlHttpClient), the browser's fetch in
// the web build (FetchHttpClient). Both keep the same time-outs, body cap and redirect rules.

#include "engine_interfaces/HttpClient.h"

#include <memory>

namespace engine {

std::unique_ptr<HttpClient> MakeHttpClient(const HttpSettings& settings);

}  // namespace engine
