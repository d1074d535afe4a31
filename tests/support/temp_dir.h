#pragma once
// A new, empty folder under the system's temporary folder, named prefix + random letters
// (mkdtemp where Windows has none); empty on failure.
#include <filesystem>
#include <random>
#include <string>

namespace tyld::testing_support {

inline std::filesystem::path MakeTemporaryDirectory(const std::string& prefix) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  for (int attempt = 0; !ec && attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += kChars[random() % (sizeof kChars - 1)];
    if (std::filesystem::create_directory(base / name, ec)) return base / name;
  }
  return {};
}

}  // namespace tyld::testing_support
