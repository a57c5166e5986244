#pragma once
// Reads one JSON data file (the map, the skill tree, the lord lists, ...). Data files are untrusted
// input: every check fails by throwing the loader's own error type, built from a message that
// starts with the file's name, e.g. "campaign.json: province #3 lacks 'name'".
//
//   using Reader = platform::JsonReader<MapDataError>;   // Error(std::string) must exist
//   Reader r(path);
//   json doc = r.Parse();
//   int income = r.Int(r.Member(doc, "the file", "income"), "income", 0, 100000);
//
// A loader that needs checks of its own derives from it or calls Fail.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace platform {

template <class Error>
class JsonReader {
public:
    using json = nlohmann::json;

    explicit JsonReader(const std::string& path)
        : path_(path), file_(std::filesystem::path(path).filename().string()) {
        if (file_.empty()) file_ = path;
    }
    // A reader of text that did not come from `path` itself: `name` stands for it in messages.
    JsonReader(const std::string& path, const std::string& name) : path_(path), file_(name) {}

    [[noreturn]] void Fail(const std::string& what) const { throw Error(file_ + ": " + what); }

    // The whole file, parsed.
    json Parse() const { return ParseText(ReadText()); }

    // The whole file as it is.
    std::string ReadText() const {
        std::ifstream in(path_, std::ios::binary);
        // The whole path here: a file that is not where it should be is found by where we looked.
        if (!in) throw Error(path_ + ": cannot be opened");
        std::stringstream ss;
        ss << in.rdbuf();
        if (in.bad()) Fail("cannot be read");
        return ss.str();
    }

    json ParseText(const std::string& text) const {
        try {
            return json::parse(text);
        } catch (const json::exception& e) {
            Fail(std::string("is not valid JSON (") + e.what() + ")");
        }
    }

    // Parse, for a file whose top level must be an object.
    json ParseObject() const {
        json doc = Parse();
        if (!doc.is_object()) Fail("must hold a JSON object");
        return doc;
    }

    void OnlyKeys(const json& obj, const std::string& where, std::initializer_list<const char*> keys) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(where + " has an unknown key '" + it.key() + "'");
        }
    }

    const json& Member(const json& obj, const std::string& where, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(where + " lacks '" + key + "'");
        return *it;
    }

    // The member, or nullptr when the object has none.
    const json* Optional(const json& obj, const char* key) const {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    const json& Object(const json& v, const std::string& where) const {
        if (!v.is_object()) Fail(where + " must be an object");
        return v;
    }

    const json& Array(const json& v, const std::string& where) const {
        if (!v.is_array()) Fail(where + " must be an array");
        return v;
    }

    // A finite number in [lo, hi]; outside it "is out of range".
    float Number(const json& v, const std::string& where, double lo = -1e6, double hi = 1e6) const {
        if (!v.is_number()) Fail(where + " must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) Fail(where + " is out of range");
        return static_cast<float>(d);
    }

    // As Number, with the value and the bounds in the message: "is 0.5, outside 1..10".
    float NumberIn(const json& v, const std::string& where, double lo, double hi) const {
        if (!v.is_number()) Fail(where + " must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream ss;
            ss << where << " is " << d << ", outside " << lo << ".." << hi;
            Fail(ss.str());
        }
        return static_cast<float>(d);
    }

    // A whole number in [lo, hi]: "is 7, outside 0..5".
    int Int(const json& v, const std::string& where, int lo, int hi) const {
        if (!v.is_number_integer()) Fail(where + " must be a whole number");
        long long n = v.is_number_unsigned()
                          ? static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), 1ull << 40))
                          : v.get<long long>();
        if (n < lo || n > hi)
            Fail(where + " is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(n);
    }

    // A whole number of at most a million either way, "is out of range" beyond; the caller checks
    // its own bounds.
    int Int(const json& v, const std::string& where) const {
        if (!v.is_number_integer()) Fail(where + " must be a whole number");
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > 1000000u) Fail(where + " is out of range");
        long long n = v.get<long long>();
        if (n < -1000000 || n > 1000000) Fail(where + " is out of range");
        return static_cast<int>(n);
    }

    bool Bool(const json& v, const std::string& where) const {
        if (!v.is_boolean()) Fail(where + " must be true or false");
        return v.get<bool>();
    }

    // A string that is not empty.
    std::string String(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where + " must be a string");
        std::string s = v.get<std::string>();
        if (s.empty()) Fail(where + " must not be empty");
        return s;
    }

    // As String, and free of control characters (text shown to the player).
    std::string PrintableString(const json& v, const std::string& where) const {
        std::string s = String(v, where);
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7f) Fail(where + " holds a control character");
        return s;
    }

private:
    std::string path_;
    std::string file_;
};

}  // namespace platform
