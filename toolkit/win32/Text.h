#pragma once

#include <string>

// The toolkit keeps its texts in UTF-8; Windows takes UTF-16.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
