// Runs Mono's BinaryFormatter as the codec's peer: Mono's messages must decode to the values it
// printed, and the messages we write for those values must deserialize in Mono to the same.
// Usage: nrbf_mono_peer NrbfPeer.cs WORKDIR. Exit 0 pass, 1 fail, 77 skipped (no Mono).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "nrbf_lines.h"
#include "save/nrbf/nrbf.h"

namespace {

namespace fs = std::filesystem;
using namespace nrbf;
using nrbf::lines::Line;

// The shell's exit status gives the answer; its output is discarded.
bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Appends to out without clearing it, and returns true only if the command could be started and
// ended with status zero. Error output is captured only when the command itself redirects it.
bool Capture(const std::string& cmd, std::string& out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0;
}

bool Compare(const char* what, const std::vector<std::string>& want, const std::vector<std::string>& got) {
  if (want == got) return true;
  std::cerr << what << ": " << got.size() << " lines, expected " << want.size() << "\n";
  // Runs to the longer length, so a missing or extra line at the end is shown against "(none)".
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    std::string w = i < want.size() ? want[i] : "(none)", g = i < got.size() ? got[i] : "(none)";
    if (w != g) {
      std::cerr << "first difference at line " << i + 1 << "\n  expected: " << w << "\n  got:      " << g << "\n";
      break;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: nrbf_mono_peer NrbfPeer.cs WORKDIR\n";
    // A status of its own, so that wrong usage is mistaken for neither a failed comparison nor a
    // skip.
    return 2;
  }
  if (!OnPath("mcs") || !OnPath("mono")) {
    std::cout << "SKIP: mcs or mono not installed (Debian packages mono-mcs, mono-runtime)\n";
    return 77;
  }
  fs::path dir = argv[2];
  fs::create_directories(dir);
  std::string exe = (dir / "NrbfPeer.exe").string();
  std::string out;
  // Redirecting stderr puts the compiler's messages into out, which is printed on failure.
  if (!Capture("mcs -nologo -out:" + exe + " " + argv[1] + " 2>&1", out)) {
    std::cerr << "mcs failed:\n" << out;
    return 1;
  }
  std::string table;
  if (!Capture("mono " + exe + " print", table)) return 1;
  // The reference for both directions, so the peer must print its values in the same order as it
  // writes them.
  std::vector<std::string> want = Lines(table);
  std::cout << want.size() << " values in the peer's table\n";

  // Mono writes; we read.
  std::string monoFile = (dir / "mono.bin").string();
  if (!Capture("mono " + exe + " write " + monoFile, out)) return 1;
  std::ifstream in(monoFile, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto ms = DecodeAll(bytes);
  if (!ms) {
    std::cerr << "our reader refused Mono's messages: " << ms.Err().Text() << "\n";
    return 1;
  }
  std::vector<std::string> got;
  // The visit picks the Line overload for the shape each message holds.
  for (const Message& m : ms.Value()) got.push_back(std::visit([](const auto& v) { return Line(v); }, m));
  // A mismatch is only remembered, so the other direction is still tried.
  bool ok = Compare("values we read from Mono's messages", want, got);

  // We write; Mono reads.
  auto ours = EncodeAll(ms.Value());
  if (!ours) {
    std::cerr << "our writer failed: " << ours.Err().Text() << "\n";
    return 1;
  }
  std::string oursFile = (dir / "ours.bin").string();
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before Mono opens it.
  std::ofstream(oursFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(ours.Value().data()), static_cast<std::streamsize>(ours.Value().size()));
  std::string read;
  if (!Capture("mono " + exe + " read " + oursFile, read)) {
    std::cerr << "Mono refused our messages\n";
    return 1;
  }
  // Compare stands first so that it runs and reports even when ok is already false.
  ok = Compare("values Mono read from our messages", want, Lines(read)) && ok;
  std::cout << (ok ? "Mono and the codec agree\n" : "Mono and the codec disagree\n");
  return ok ? 0 : 1;
}
