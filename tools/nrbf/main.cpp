// marchlands-nrbf: prints MS-NRBF messages as JSON and writes JSON back as messages.
//   marchlands-nrbf dump FILE
//   marchlands-nrbf encode JSON OUT
// Exit status: 0 done, 1 invalid input or a file that cannot be read or written, 2 bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "save/nrbf/json.h"
#include "save/nrbf/nrbf.h"

namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

// Writes beside the target and renames, so OUT is never left half-written.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& err) {
  fs::path target(path);
  fs::path tmp = target;
  tmp += fmt::format(".tmp{}", static_cast<unsigned>(std::hash<std::string>()(path) & 0xFFFF));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      err = "cannot create " + tmp.string();
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      err = "cannot write " + tmp.string();
      out.close();
      fs::remove(tmp);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    err = "cannot rename " + tmp.string() + " to " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

int Dump(const std::string& file) {
  std::string data;
  if (!ReadFile(file, data)) {
    fmt::print(stderr, "marchlands-nrbf: cannot read {}\n", file);
    return 1;
  }
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  auto ms = nrbf::DecodeAll(bytes);
  if (!ms) {
    fmt::print(stderr, "marchlands-nrbf: {}: {}\n", file, ms.Err().Text());
    return 1;
  }
  std::cout << nrbf::ToJson(ms.Value()).dump(1) << "\n";
  return std::cout ? 0 : 1;
}

int EncodeJson(const std::string& jsonFile, const std::string& outFile) {
  std::string text;
  if (!ReadFile(jsonFile, text)) {
    fmt::print(stderr, "marchlands-nrbf: cannot read {}\n", jsonFile);
    return 1;
  }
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
  if (!WriteFileAtomically(outFile, bytes.Value(), err)) {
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
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }
  try {
    if (*dump) return Dump(file);
    return EncodeJson(jsonFile, outFile);
  } catch (const std::exception& e) {
    fmt::print(stderr, "marchlands-nrbf: {}\n", e.what());
    return 1;
  }
}
