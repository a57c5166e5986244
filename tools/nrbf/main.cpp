// marchlands-nrbf: prints MS-NRBF messages as JSON and writes JSON back as messages.
//   marchlands-nrbf dump FILE
//   marchlands-nrbf encode JSON OUT
// Exit status: 0 done, 1 invalid input or a file that cannot be read or written, 2 bad usage.
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/files.h"
#include "save/nrbf/json.h"
#include "save/nrbf/nrbf.h"

namespace {

// Converts between binary messages and JSON, one direction per subcommand. main parses the
// arguments and calls Dump or EncodeJson; each reads its whole input through Read, converts it in
// memory and only then writes. Their return values become the exit status, and exceptions from the
// libraries are caught in main and give status 1.
bool Read(const std::string& path, std::vector<uint8_t>& out) {
  std::string err;
  if (platform::ReadFile(path, out, &err)) return true;
  fmt::print(stderr, "marchlands-nrbf: {}\n", err);
  return false;
}

// All messages are decoded before anything is printed, so a damaged one gives an error and no
// partial JSON.
int Dump(const std::string& file) {
  std::vector<uint8_t> data;
  if (!Read(file, data)) return 1;
  auto ms = nrbf::DecodeAll(data);
  if (!ms) {
    fmt::print(stderr, "marchlands-nrbf: {}: {}\n", file, ms.Err().Text());
    return 1;
  }
  // The JSON library throws on strings that are not valid UTF-8; main's catch turns that into
  // status 1.
  std::cout << nrbf::ToJson(ms.Value()).dump(1) << "\n";
  return std::cout ? 0 : 1;
}

// The output is touched only after parsing, conversion and encoding have all succeeded, so bad
// JSON leaves an existing file as it was.
int EncodeJson(const std::string& jsonFile, const std::string& outFile) {
  std::vector<uint8_t> text;
  if (!Read(jsonFile, text)) return 1;
  // The last argument turns parse exceptions off; a syntax error comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    fmt::print(stderr, "marchlands-nrbf: {}: not valid JSON\n", jsonFile);
    return 1;
  }
  auto ms = nrbf::FromJson(j);
  if (!ms) {
    fmt::print(stderr, "marchlands-nrbf: {}: {}\n", jsonFile, ms.Err().What);
    return 1;
  }
  auto bytes = nrbf::EncodeAll(ms.Value());
  if (!bytes) {
    fmt::print(stderr, "marchlands-nrbf: {}: {}\n", jsonFile, bytes.Err().What);
    return 1;
  }
  std::string err;
  if (!platform::WriteFileAtomic(outFile, bytes.Value(), &err)) {
    fmt::print(stderr, "marchlands-nrbf: {}\n", err);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Reads and writes MS-NRBF messages of the save file's shapes"};
  app.require_subcommand(1);
  std::string file, jsonFile, outFile;
  auto* dump = app.add_subcommand("dump", "Print every message of FILE as JSON");
  dump->add_option("FILE", file, "File of consecutive messages")->required();
  auto* encode = app.add_subcommand("encode", "Write the messages of a JSON file to OUT");
  encode->add_option("JSON", jsonFile, "JSON as printed by dump")->required();
  encode->add_option("OUT", outFile, "File to write")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help request is itself a kind of ParseError, so it must be caught first to keep its
    // status 0.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // exit prints the message, but its return value is the library's own error code, so 2 is
    // returned instead.
    app.exit(e);
    return 2;
  }
  try {
    if (*dump) return Dump(file);
    // Exactly one subcommand is required, so if it was not dump it is encode.
    return EncodeJson(jsonFile, outFile);
  } catch (const std::exception& e) {
    fmt::print(stderr, "marchlands-nrbf: {}\n", e.what());
    return 1;
  }
}
