/*
 * Turns a content folder into a ContentDatabase, or into the one ContentError that stopped it.
 * build.json comes first, because nodes name its layers. Then template and record files are read
 * and registered by name, so files can refer to one another in whatever order they are parsed.
 * Parsing yields nodes and field appliers, not live objects; checks that span files follow, and
 * the output is written last. A stack of FileContext tracks the file at hand: it gives errors
 * their file name and collects ids and pending references. Steps return false on failure, and the
 * first error recorded is the one reported.
 */
#include "engine/content/ContentLoad.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentScene.h"

namespace horde {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A key as a JSON pointer token ("~" and "/" escaped).
std::string Token(std::string_view key) {
    // Works character by character on the input, so a "~" written by an escape is not escaped
    // again: the key "a/b~c" becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Takes the key raw and escapes it here. The root's pointer is the empty string, so a key directly
// under it comes out as "/name".
std::string Child(const std::string& pointer, std::string_view key) {
    return pointer + "/" + Token(key);
}
std::string Child(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

// Builds the document from the parser's events (the library's own DOM builder with a callback is quadratic
// in the length of an array), and on the way finds the first key repeated within one object (the parser
// alone would keep the last silently) and stops at a nesting deeper than the loader accepts, before
// anything that recurses over the value (destroying, copying or printing it) could run out of stack.
class JsonBuilder {
public:
    // Values are written straight into `root` and _open holds pointers into it, so it has to stay
    // in place until the parse ends.
    explicit JsonBuilder(Json& root) : _root(root) {}

    // The parser stops at the first event that returns false. Two can do that: opening a container
    // too deep, and parse_error.
    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(Json::number_integer_t v) { return Value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return Value(v); }
    bool string(std::string& v) { return Value(std::move(v)); }
    bool binary(Json::binary_t& v) { return Value(std::move(v)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        // Tested before the value arrives, because storing the value creates the entry. A repeat
        // does not stop the parse: ReadJson reports it after the text has proved to be valid JSON,
        // so a syntax error further down is reported instead.
        if (!_duplicate && _open.back()->contains(k)) _duplicate = Pointer() + "/" + Token(k);
        _key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        _parseError = e.what();
        // A number out of range arrives here as another exception type and its text has no line
        // and column; ReadJson asks for this flag before it looks for them.
        _parseErrorIsSyntax = dynamic_cast<const Json::parse_error*>(&e) != nullptr;
        return false;
    }

    const std::optional<std::string>& duplicate() const { return _duplicate; }
    const std::optional<std::string>& tooDeep() const { return _tooDeep; }
    const std::optional<std::string>& parseError() const { return _parseError; }
    bool parseErrorIsSyntax() const { return _parseErrorIsSyntax; }

private:
    // Where the next value goes, and its pointer token.
    Json* Slot(std::string& token) {
        // With nothing open, the value is the document itself and has no token.
        if (_open.empty()) return &_root;
        Json& parent = *_open.back();
        if (parent.is_array()) {
            token = std::to_string(parent.size());
            // Growing the array may move its earlier elements, but those are closed by now. An
            // element that is still open gets its own values first, so its parent does not grow
            // under it.
            parent.push_back(nullptr);
            return &parent.back();
        }
        token = Token(_key);
        // A repeated key reaches the earlier entry and overwrites it, which is why key() has to
        // notice the repeat first.
        return &parent[_key];
    }
    template <class V>
    bool Value(V&& v) {
        std::string token;
        *Slot(token) = Json(std::forward<V>(v));
        return true;
    }
    bool Open(Json empty) {
        std::string token;
        // Counts the containers already open: with kMaxJsonDepth of them, the next one is refused
        // before it is stored.
        if (_open.size() >= ContentLoader::kMaxJsonDepth) {
            // Called for the token, so that the pointer names the container that went too deep.
            // The null it leaves in the document goes when ReadJson drops the result.
            Slot(token);
            _tooDeep = Pointer() + (_open.empty() ? "" : "/" + token);
            return false;
        }
        Json* slot = Slot(token);
        *slot = std::move(empty);
        _open.push_back(slot);
        _tokens.push_back(std::move(token));
        return true;
    }
    bool Close() {
        _open.pop_back();
        _tokens.pop_back();
        return true;
    }
    std::string Pointer() const {
        std::string pointer;
        // Starts at 1 because the root's token is empty. With the root, "children" and element 3
        // open, this gives "/children/3"; a key being read is not part of it yet.
        for (size_t i = 1; i < _tokens.size(); ++i) pointer += "/" + _tokens[i];
        return pointer;
    }

    Json& _root;
    std::vector<Json*> _open;  // stable: a child is reached through its parent, which only grows at the end
    std::vector<std::string> _tokens;
    std::string _key;
    std::optional<std::string> _duplicate, _tooDeep, _parseError;
    bool _parseErrorIsSyntax = false;
};

// Goes by the first letter alone: "an Image", "a Transform". An empty noun gets "a".
std::string Article(std::string_view noun) {
    bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun.front()) != std::string_view::npos;
    return vowel ? "an" : "a";
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A name from a file, quoted and cut for an error line.
std::string Quoted(std::string_view text) {
    return "\"" + SafeForLine(text, 60) + "\"";
}

// The detail of a JSON library error without its "[json.exception...] " tag, with the quoted token it ends
// on ("last read: '...'", "parsing '...'") cut: a bad 10 MB string must not come back whole.
std::string JsonErrorDetail(std::string what) {
    if (what.starts_with("[json.exception.")) {
        size_t tagEnd = what.find("] ");
        if (tagEnd != std::string::npos) what.erase(0, tagEnd + 2);
    }
    // From the first quote to the last, so quotes inside the token do not end the cut early. With
    // a single quote both positions are equal and the text stays as it is.
    size_t open = what.find('\'');
    size_t close = what.rfind('\'');
    if (open != std::string::npos && close > open)
        what = what.substr(0, open + 1) +
               SafeForLine(std::string_view(what).substr(open + 1, close - open - 1), 40) +
               what.substr(close);
    return SafeForLine(what, 300);
}

// Appends a JSON string literal, escaped as JSON does, stopping once `out` is longer than `limit`.
void AppendJsonString(std::string& out, std::string_view text, size_t limit) {
    out += '"';
    for (char ch : text) {
        // Tested before each character, so `out` can pass the limit by one escape at most. The
        // closing quote is then missing, which does not show: Excerpt replaces the end of such a
        // text with "...".
        if (out.size() > limit) return;
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{:04x}", c);
                else
                    out += ch;
        }
    }
    out += '"';
}

// ParseNode refuses a key that is not listed here. A new node key therefore needs an entry in this
// set besides the code that reads it, and a place in ParseNode's error text.
const std::set<std::string, std::less<>> kNodeKeys = {
    "name", "id", "active", "layer", "position", "rotation", "scale", "components", "children", "template"};

}  // namespace

ContentLoad::ContentLoad(const ContentRegistry& registry, std::string contentDir)
    : _registry(registry), _contentDir(std::move(contentDir)) {
    std::error_code ec;
    // Links in the folder's own path are resolved once, because ReadJson compares resolved file
    // paths against this one. weakly_canonical accepts a path that does not exist, so a missing
    // folder shows up when build.json is read.
    _realContentDir = fs::weakly_canonical(fs::absolute(_contentDir, ec), ec);
}

std::string ContentLoad::Shown(const std::string& relative) const {
    // Normalised as text, without looking at the disk: the folder "./content" and
    // "templates/A.json" give "content/templates/A.json", and a link keeps its own name.
    return (fs::path(_contentDir) / relative).lexically_normal().generic_string();
}

// Written out iteratively and only as far as it is shown: a value may be nested deep or be megabytes long.
std::string ContentLoad::Excerpt(const Json& value) {
    constexpr size_t kMax = 60;
    struct Frame {
        Json::const_iterator it, end;
        bool object;
        bool first;
    };
    std::string text;
    std::vector<Frame> open;
    // Writes a plain value whole, but of a container just the opening bracket: the loop below
    // writes the rest from the frame pushed here.
    auto write = [&](const Json& v) {
        if (v.is_object() || v.is_array()) {
            text += v.is_object() ? '{' : '[';
            open.push_back({v.cbegin(), v.cend(), v.is_object(), true});
        } else if (v.is_string()) {
            AppendJsonString(text, v.get_ref<const std::string&>(), kMax);
        } else {
            text += v.dump();  // a number, true, false or null
        }
    };
    write(value);
    // Each round closes a finished container or writes one child. For {"a":[1]} the brace is
    // already out; the rounds then add "a":[ and 1 and ] and }. Passing kMax ends the loop, so the
    // size of the value does not matter.
    while (!open.empty() && text.size() <= kMax) {
        Frame& frame = open.back();
        if (frame.it == frame.end) {
            text += frame.object ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!frame.first) text += ',';
        frame.first = false;
        if (frame.object) {
            AppendJsonString(text, frame.it.key(), kMax);
            text += ':';
        }
        const Json& child = *frame.it;
        ++frame.it;
        write(child);  // may grow `open`: `frame` is not used after this
    }
    if (text.size() > kMax) {
        // 57 bytes and the three dots make 60. Stepping back to the start of a character can only
        // shorten the result.
        size_t cut = kMax - 3;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 char
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// `key` is the file's name in the reference graph, such as "template X" or "record X"; with an
// empty key AddEdge records nothing. `nodes` tells AddNodeReference whether "#id" references are
// allowed in this file.
void ContentLoad::Push(std::string relative, std::string key, bool nodes) {
    // Held by pointer, so a context keeps its address when a nested template pushes another one
    // onto the stack.
    auto context = std::make_unique<FileContext>();
    context->shown = Shown(relative);
    context->key = std::move(key);
    context->nodes = nodes;
    _contexts.push_back(std::move(context));
}

bool ContentLoad::Fail(const std::string& pointer, std::string what) {
    // The first error stays, whatever fails afterwards. It names the file on top of the stack, so
    // a step has to push its file before it can fail; with an empty stack the error names the
    // content folder. The result is false so that a caller can return it directly.
    if (!_error)
        _error = ContentError{_contexts.empty() ? _contentDir : Current().shown, pointer, std::move(what)};
    return false;
}

bool ContentLoad::FailExpected(const Json& value, const std::string& pointer, std::string_view expected) {
    // Excerpt keeps the message short for a huge value. A number under "name" gives "expected a
    // name, got 42".
    return Fail(pointer, fmt::format("expected {}, got {}", expected, Excerpt(value)));
}

// Notes that the file being parsed uses `to`, and where, so that CheckCycles can point at the
// spot. Scenes have no key: templates and records cannot name a scene, so a scene cannot be part
// of a cycle.
void ContentLoad::AddEdge(const std::string& to, const std::string& pointer) {
    const std::string& from = Current().key;
    if (!from.empty()) _edges[from].push_back({to, Current().shown, pointer});
}

// ---- files ----

bool ContentLoad::ReadJson(const std::string& relative, Json& out) {
    fs::path path = fs::path(_contentDir) / relative;
    // A link may point anywhere the game can read; only links that stay inside the folder are content. The
    // resolved path is what gets opened, so what was checked is what is read.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    if (!ec) {
        // A target outside the folder gives a path that starts with "..": /data/x.json seen from
        // /data/content is "../x.json". An empty result means that no relative path exists.
        const fs::path inside = real.lexically_relative(_realContentDir);
        if (inside.empty() || *inside.begin() == "..")
            return Fail("", "cannot read the file: it is a link that leads out of the content folder");
        path = real;
    }
    // Opened without blocking and checked on the open file: a FIFO or device planted under a .json name
    // would otherwise hang the read or be read for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The missing file is the common case and gets its own wording; other errors use the system's
    // text.
    if (fd < 0)
        return Fail("", errno == ENOENT ? "cannot read the file: it does not exist"
                                        : fmt::format("cannot read the file: {}", std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail("", "cannot read the file: it is not a regular file");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before a byte arrives. That is not a failure, so the
        // read is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because close may set errno itself.
            int error = errno;
            ::close(fd);
            return Fail("", fmt::format("cannot read the file: {}", std::strerror(error)));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    JsonBuilder builder(out);
    if (!Json::sax_parse(text, &builder)) {
        // The document is only half built at this point, so it is emptied before the failure is
        // reported.
        out = Json();
        // Asked before the parser's own error: when Open stops the parse, parse_error is not
        // called and there is no message to show.
        if (builder.tooDeep())
            return Fail(*builder.tooDeep(), fmt::format("arrays and objects nested deeper than {} levels",
                                                        ContentLoader::kMaxJsonDepth));
        std::string what = JsonErrorDetail(builder.parseError().value_or("the parser stopped"));
        // A number beyond the range of a double ("1e400", a huge integer) is not a syntax error: no position.
        if (!builder.parseErrorIsSyntax()) return Fail("", "bad JSON: " + what);
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 3, column 7: <what>".
        size_t at = what.find(" at line ");
        if (at == std::string::npos) return Fail("", "bad JSON: " + what);
        std::string rest = what.substr(at + 4);
        size_t colon = rest.find(": ");
        if (colon == std::string::npos) return Fail("", "bad JSON: " + rest);
        return Fail(rest.substr(0, colon), "bad JSON: " + rest.substr(colon + 2));
    }
    // The document is complete here, but its repeated key holds the later value, so the file is
    // refused.
    if (builder.duplicate()) return Fail(*builder.duplicate(), "this key appears twice in one object");
    return true;
}

bool ContentLoad::FindFiles(const char* folder, std::vector<std::string>& out) {
    fs::path root = fs::path(_contentDir) / folder;
    std::error_code ec;
    // A folder that does not exist counts as empty, so content without templates, levels or
    // settings still loads.
    if (!fs::exists(root, ec)) return true;
    fs::recursive_directory_iterator it(root, ec), end;
    // Goes into subfolders, but not into those reached through a link. The overloads that take
    // `ec` report a failure there instead of throwing, and the loop ends on it.
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::error_code statusError;
        // A folder, FIFO, device or dangling link under a .json name is a mistake to report, not to skip.
        if (!it->is_regular_file(statusError)) {
            // Pushed for this one error, since Fail takes the file name from the top of the stack.
            Push((fs::path(folder) / it->path().lexically_relative(root)).generic_string(), "", false);
            Fail("",
                 "expected a content file, but this is not a regular file (a folder, FIFO, device or "
                 "dangling link)");
            Pop();
            return false;
        }
        // Named as listed, not as resolved: a link is reported under its own name, never its target's.
        out.push_back((fs::path(folder) / it->path().lexically_relative(root)).generic_string());
    }
    // A listing that broke off is an error, not a shorter list: otherwise files would be missing
    // without notice.
    if (ec) {
        Push(folder, "", false);
        Fail("", fmt::format("cannot list the folder: {}", ec.message()));
        Pop();
        return false;
    }
    // The order in which a folder is listed differs between systems; sorting makes the same folder
    // report the same error each time. DiscoverTemplates passes one list for both its folders, so
    // "levels/" files end up before "templates/" files.
    std::sort(out.begin(), out.end());
    return true;
}

// Reads the template files without parsing their nodes. Copies and template fields look their
// target up by name, so the map has to be complete before the first node is parsed.
bool ContentLoad::DiscoverTemplates() {
    std::vector<std::string> files;
    if (!FindFiles("templates", files) || !FindFiles("levels", files)) return false;
    for (const std::string& relative : files) {
        // Subfolders are not part of the name: templates/enemies/Bat.json and levels/Bat.json both
        // claim "Bat", and the second one is refused.
        std::string name = fs::path(relative).stem().string();
        Push(relative, "", false);
        if (auto it = _templates.find(name); it != _templates.end()) {
            Fail("", fmt::format("the template name {} is taken by {}", Quoted(name),
                                 Shown(it->second.relative)));
            return false;
        }
        TemplateFile file;
        file.name = name;
        file.relative = relative;
        // Created empty, so that FindTemplate can hand out this pointer before the template is
        // parsed. Run fills in the tree at the end.
        file.prefab = std::make_shared<Prefab>();
        if (!ReadJson(relative, file.json)) return false;
        Pop();
        _templates.emplace(name, std::move(file));
    }
    return true;
}

// Besides reading the files, this settles the type of each record. FindRecord can then check a
// reference to a record whose own fields have not been parsed yet.
bool ContentLoad::DiscoverRecords() {
    std::vector<std::string> files;
    if (!FindFiles("settings", files)) return false;
    for (const std::string& relative : files) {
        std::string name = fs::path(relative).stem().string();
        Push(relative, "", false);
        if (auto it = _records.find(name); it != _records.end()) {
            Fail("",
                 fmt::format("the record name {} is taken by {}", Quoted(name), Shown(it->second.relative)));
            return false;
        }
        RecordFile file;
        file.name = name;
        file.relative = relative;
        if (!ReadJson(relative, file.json)) return false;
        if (!file.json.is_object()) return FailExpected(file.json, "", "a record {\"type\": ..., fields...}");
        auto type = file.json.find("type");
        if (type == file.json.end()) return Fail("", "expected a key \"type\" naming the record type");
        if (!type->is_string()) return FailExpected(*type, "/type", "a record type name");
        file.type = _registry.FindRecord(type->get<std::string>());
        if (!file.type)
            return Fail("/type",
                        fmt::format("unknown record type {}", Quoted(type->get_ref<const std::string&>())));
        // The object exists from here on and other files may hold it; its fields are set later, in
        // ValidateRecords.
        file.record = file.type->make();
        Pop();
        _records.emplace(name, std::move(file));
    }
    return true;
}

// ---- build.json ----

bool ContentLoad::ReadLayer(const Json& value, const std::string& pointer, int& out) {
    constexpr const char* kExpected = "a layer number 0..31 or a layer name from build.json";
    if (value.is_number_integer()) {
        // A number above the range of int64_t would turn negative in a plain cast. Capping it at
        // 99 keeps it out of range: 18446744073709551615 becomes 99 and is refused.
        int64_t n = value.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), 99))
                        : value.get<int64_t>();
        if (n < 0 || n >= ContentDatabase::kLayerCount) return FailExpected(value, pointer, kExpected);
        out = static_cast<int>(n);
        return true;
    }
    if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        // An empty name is not looked up, since unused layers are stored as "" and would match it.
        for (int i = 0; i < ContentDatabase::kLayerCount && !name.empty(); ++i)
            if (_layerNames[static_cast<size_t>(i)] == name) {
                out = i;
                return true;
            }
    }
    return FailExpected(value, pointer, kExpected);
}

// Has to run before a node is parsed: ReadLayer searches the _layerNames set here, and
// CheckRestingPairs reads the _collisionMasks.
bool ContentLoad::LoadBuildSettings(ContentDatabase& db) {
    Push("build.json", "", false);
    Json json;
    if (!ReadJson("build.json", json)) return false;
    if (!json.is_object())
        return FailExpected(json, "",
                            "an object {\"scenes\": [...], \"layers\": [...], \"ignoredCollisions\": [...]}");
    for (const auto& [key, value] : json.items())
        if (key != "scenes" && key != "layers" && key != "ignoredCollisions")
            return Fail(Child("", key), "unknown key (expected scenes, layers or ignoredCollisions)");

    _layerNames[0] = "Default";
    if (auto layers = json.find("layers"); layers != json.end()) {
        if (!layers->is_array() || layers->size() > static_cast<size_t>(ContentDatabase::kLayerCount))
            return FailExpected(*layers, "/layers", "a list of at most 32 layer names, by layer number");
        // A list replaces the default names as a whole, so layer 0 is no longer "Default" unless
        // the list says so. Layers past its end stay unnamed.
        _layerNames = {};
        for (size_t i = 0; i < layers->size(); ++i) {
            const Json& name = (*layers)[i];
            std::string pointer = Child("/layers", i);
            if (!name.is_string())
                return FailExpected(name, pointer, "a layer name (\"\" for an unused layer)");
            const std::string& text = name.get_ref<const std::string&>();
            // Names have to be unique, because a layer is found by its name. Empty ones may
            // repeat, as they mark unused numbers.
            for (size_t j = 0; j < i && !text.empty(); ++j)
                if (_layerNames[j] == text)
                    return Fail(pointer,
                                fmt::format("the layer name {} is already layer {}", Quoted(text), j));
            _layerNames[i] = text;
        }
    }
    db._layerNames = _layerNames;

    db._collisionMasks.fill(~0u);
    if (auto pairs = json.find("ignoredCollisions"); pairs != json.end()) {
        if (!pairs->is_array()) return FailExpected(*pairs, "/ignoredCollisions", "a list of layer pairs");
        for (size_t i = 0; i < pairs->size(); ++i) {
            const Json& pair = (*pairs)[i];
            std::string pointer = Child("/ignoredCollisions", i);
            if (!pair.is_array() || pair.size() != 2)
                return FailExpected(pair, pointer, "a pair of layers [\"A\", \"B\"] that do not collide");
            int a = 0, b = 0;
            if (!ReadLayer(pair[0], Child(pointer, 0), a) || !ReadLayer(pair[1], Child(pointer, 1), b))
                return false;
            // Cleared in both masks, so the answer is the same whichever layer is asked first. For
            // layers 2 and 5, bit 5 of mask 2 and bit 2 of mask 5 become 0. A layer paired with
            // itself clears the same bit twice.
            db._collisionMasks[static_cast<size_t>(a)] &= ~(1u << b);
            db._collisionMasks[static_cast<size_t>(b)] &= ~(1u << a);
            db._ignoredLayerPairs.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    _collisionMasks = db._collisionMasks;

    if (auto scenes = json.find("scenes"); scenes != json.end()) {
        if (!scenes->is_array())
            return FailExpected(*scenes, "/scenes", "the list of scene files by build index");
        for (size_t i = 0; i < scenes->size(); ++i) {
            const Json& path = (*scenes)[i];
            std::string pointer = Child("/scenes", i);
            if (!path.is_string() || path.get_ref<const std::string&>().empty())
                return FailExpected(path, pointer, "a scene file path such as \"scenes/game.json\"");
            std::string text = path.get<std::string>();
            // Judged by the text alone: "a/../../x.json" normalises to "../x.json" and is refused.
            // Links are followed and checked later, in ReadJson.
            if (fs::path(text).is_absolute() || fs::path(text).lexically_normal().string().starts_with(".."))
                return FailExpected(path, pointer, "a scene file path inside the content folder");
            if (std::find(_scenePaths.begin(), _scenePaths.end(), text) != _scenePaths.end())
                return Fail(pointer, fmt::format("the scene {} is listed twice", Quoted(text)));
            // The position in this list is the build index, and Run parses the scenes in the same
            // order.
            _scenePaths.push_back(text);
        }
    }
    Pop();
    return true;
}

// ---- templates and scenes ----

bool ContentLoad::ParseTemplate(TemplateFile& file) {
    // Run asks for each template in turn, but a template that copies another has it parsed first.
    // The second request ends here, and the Parsing state set below is how ParseNode notices that
    // a copy leads back to a template still being read.
    if (file.state == ParseState::Done) return true;
    file.state = ParseState::Parsing;
    Push(file.relative, "template " + file.name, true);
    // Numbers the nodes of this file from 0 in pre-order; afterwards it is their count.
    size_t counter = 0;
    if (!ParseNode(file.json, "", file.root, counter, 0)) return false;
    // A template's root is named after its file unless the file says otherwise.
    if (!file.json.contains("name")) file.root.name = file.name;
    // Needs this file's context on top of the stack, because that holds the ids and the pending
    // references.
    if (!ResolveReferences({&file.root})) return false;
    // Kept after the context is gone: children of a copy use these ids to name the nodes they
    // change.
    file.ids = Current().ids;
    if (!CheckRestingPairs({&file.root}, {&file.json}, {""}, &file.restingPairs)) return false;
    // `deepest` counts from 0, so one more gives the number of levels: a lone root has height 1.
    file.height = Current().deepest + 1;
    // Added when the template is complete. Until then CountObjects sees its nodes through
    // `counter`, and adding them earlier would count them twice.
    _objectsLoaded += counter;
    Pop();
    file.nodeCount = counter;
    file.state = ParseState::Done;
    return true;
}

bool ContentLoad::CountObjects(const std::string& pointer, size_t counter, size_t count) {
    // Asked before the objects are made, so a small file that multiplies through copies is stopped
    // early. `counter` is what this file holds so far, `count` what is about to be added.
    if (counter + count > ContentLoader::kMaxObjects)
        return Fail(pointer, fmt::format("this template or scene would create more than {} objects (template "
                                         "copies included)",
                                         ContentLoader::kMaxObjects));
    // _objectsLoaded covers the files already finished. A copy counts again in the file that makes
    // it.
    if (_objectsLoaded + counter + count > ContentLoader::kMaxObjectsPerLoad)
        return Fail(pointer, fmt::format("the content folder would hold more than {} objects in all its "
                                         "templates and scenes (template copies included)",
                                         ContentLoader::kMaxObjectsPerLoad));
    return true;
}

// Builds one node and what lies below it, in a fixed order: the copied template, then this node's
// own keys on top, then its children. `counter` is the next free pre-order number of the file and
// has to rise by one for each node in the tree, because ids and references are such numbers.
bool ContentLoad::ParseNode(const Json& json, const std::string& pointer, ParsedNode& out, size_t& counter,
                            size_t depth) {
    if (!json.is_object())
        return FailExpected(json, pointer, "a node {\"name\": ..., \"components\": [...]}");
    for (const auto& [key, value] : json.items())
        if (!kNodeKeys.contains(key))
            return Fail(Child(pointer, key),
                        "unknown key of a node (expected one of name, id, active, layer, "
                        "position, rotation, scale, components, children, template)");
    if (depth >= ContentLoader::kMaxObjectDepth)
        return Fail(pointer, fmt::format("objects nested deeper than {} levels (template copies included)",
                                         ContentLoader::kMaxObjectDepth));
    if (!CountObjects(pointer, counter, 1)) return false;
    Current().deepest = std::max(Current().deepest, depth);
    // Taken before the children get theirs, which makes the numbering pre-order. ResolveReferences
    // walks the finished tree in the same order.
    const size_t index = counter++;

    // A copy of another template: its tree, then this node's keys on top of its root.
    size_t inheritedComponents = 0;
    const TemplateFile* copied = nullptr;
    if (auto t = json.find("template"); t != json.end()) {
        std::string at = Child(pointer, "template");
        if (!t->is_string() || t->get_ref<const std::string&>().empty())
            return FailExpected(*t, at, "the name of a template");
        auto found = _templates.find(t->get_ref<const std::string&>());
        if (found == _templates.end())
            return FailExpected(*t, at, "the name of a template under templates/ or levels/");
        TemplateFile& other = found->second;
        // A template still being parsed has its context on the stack below, so copying it here
        // would close a ring.
        if (other.state == ParseState::Parsing) {
            std::vector<std::string> chain;
            bool inCycle = false;
            // Collects the names from that template's context up to the current one; substr(9)
            // drops the leading "template ". If A copies B and B copies A, the message reads "A ->
            // B -> A".
            for (const auto& context : _contexts) {
                if (context->key == "template " + other.name) inCycle = true;
                if (inCycle) chain.push_back(context->key.substr(9));
            }
            chain.push_back(other.name);
            std::string path;
            for (const std::string& n : chain) path += (path.empty() ? "" : " -> ") + n;
            return Fail(at, "template cycle: " + path);
        }
        AddEdge("template " + other.name, at);
        // The stack holds one context per file being parsed, so this also bounds how deep
        // ParseTemplate and ParseNode call each other.
        if (_contexts.size() > ContentLoader::kMaxTemplateNesting)
            return Fail(at, fmt::format("template copies nested deeper than {} (a copy of a copy of ...)",
                                        ContentLoader::kMaxTemplateNesting));
        if (!ParseTemplate(other)) return false;
        // The copy brings the template's whole tree: check its size and depth before copying it.
        if (depth + other.height > ContentLoader::kMaxObjectDepth)
            return Fail(at, fmt::format("objects nested deeper than {} levels (template copies included)",
                                        ContentLoader::kMaxObjectDepth));
        // The copy's root is this node and was counted above, so the rest of the template is what
        // remains to add.
        if (!CountObjects(at, counter, other.nodeCount - 1)) return false;
        // A template of height 3 copied at depth 2 fills depths 2, 3 and 4, so `deepest` has to be
        // at least 2 + 3 - 1 = 4.
        Current().deepest = std::max(Current().deepest, depth + other.height - 1);
        // Replaces all of `out`, so it has to come before this node's own keys are read.
        out = other.root;
        // The template numbered its nodes from 0, but here its root is node `index`. Node 2 of the
        // template is node index + 2 of this file, and ShiftBases is told that offset.
        out.ShiftBases(index);
        counter += other.nodeCount - 1;
        // Marks where the template's components end. ParseComponent changes those before this mark
        // and leaves alone the ones this file adds.
        inheritedComponents = out.components.size();
        copied = &other;
    }

    if (!ParseNodeKeys(json, pointer, out, index, inheritedComponents)) return false;
    if (auto children = json.find("children"); children != json.end()) {
        std::string at = Child(pointer, "children");
        if (!children->is_array()) return FailExpected(*children, at, "a list of child nodes");
        for (size_t i = 0; i < children->size(); ++i) {
            const Json& child = (*children)[i];
            // A child that names a node of the copied template by id changes that node instead of adding one.
            if (copied && child.is_object()) {
                if (auto id = child.find("id"); id != child.end() && id->is_string()) {
                    // Looks among the ids that the copied template's own file declares. An id not
                    // found there is no error: the child becomes a new node that carries it.
                    if (auto target = copied->ids.find(id->get_ref<const std::string&>());
                        target != copied->ids.end()) {
                        if (!ParseOverride(child, Child(at, i), out, index, target->second)) return false;
                        continue;
                    }
                }
            }
            // New children go behind the ones the template brought. The reference passed on stays
            // valid, because the recursion grows the new child's own list and not this one.
            out.children.emplace_back();
            if (!ParseNode(child, Child(at, i), out.children.back(), counter, depth + 1)) return false;
        }
    }
    return true;
}

// Changes one node of a copied tree. `copiedPosition` is its number in the template and
// `rootIndex` the number of the copy's root in this file. Their sum is the node's number here,
// under which its id is registered, so "#id" references in this file can reach the copied node.
bool ContentLoad::ParseOverride(const Json& json, const std::string& pointer, ParsedNode& copiedRoot,
                                size_t rootIndex, size_t copiedPosition) {
    for (const char* key : {"children", "template"})
        if (json.contains(key))
            return Fail(
                Child(pointer, key),
                "a child that overrides a node of the copied template by its id sets that node's keys and "
                "component fields; it cannot add children or copy a template");
    if (copiedPosition == 0)
        return Fail(Child(pointer, "id"),
                    "the id names the copied template's root: set the root's keys on the "
                    "copy itself, not in its children");
    // The copied tree sits at pre-order positions rootIndex.. of this file, in the template's own order.
    ParsedNode* target = nullptr;
    // Counts the nodes as they are visited. In a tree of root, A, A1 (under A) and B, position 3
    // is B. Children this file has already added stand behind the copied ones and do not shift the
    // count.
    size_t position = 0;
    auto find = [&](ParsedNode& n, auto& self) -> void {
        if (position++ == copiedPosition) target = &n;
        for (ParsedNode& child : n.children)
            if (!target) self(child, self);
    };
    find(copiedRoot, find);
    if (!target) return Fail(Child(pointer, "id"), "the copied template has no node with this id");
    // The component count is passed as the inherited part: naming a type the node already has sets
    // the fields of that component.
    return ParseNodeKeys(json, pointer, *target, rootIndex + copiedPosition, target->components.size());
}

// Shared by new nodes, copies and overrides. A key that is absent leaves its value alone, so what
// a template set survives unless the file names it.
bool ContentLoad::ParseNodeKeys(const Json& json, const std::string& pointer, ParsedNode& out, size_t index,
                                size_t inheritedComponents) {
    if (auto id = json.find("id"); id != json.end()) {
        std::string at = Child(pointer, "id");
        // A reference is written as "#" and the id, and AddNodeReference strips the first
        // character: "#door" looks for "door". An id that began with "#" itself would be easy to
        // confuse with a reference.
        if (!id->is_string() || id->get_ref<const std::string&>().empty() ||
            id->get_ref<const std::string&>().front() == '#')
            return FailExpected(*id, at, "a node id (a name without \"#\", unique in the file)");
        const std::string& text = id->get_ref<const std::string&>();
        FileContext& file = Current();
        // Ids share one name space per file, overrides included, so an id can be used for one node
        // here. The pointer kept in idPointers lets the message say where.
        if (auto taken = file.idPointers.find(text); taken != file.idPointers.end())
            return Fail(at, fmt::format("the id {} is already used at {}", Quoted(text),
                                        taken->second.empty() ? "the root" : taken->second));
        file.ids.emplace(text, index);
        file.idPointers.emplace(text, pointer);
    }
    if (auto name = json.find("name"); name != json.end()) {
        if (!name->is_string()) return FailExpected(*name, Child(pointer, "name"), "a name");
        out.name = name->get<std::string>();
    }
    if (auto active = json.find("active"); active != json.end()) {
        if (!active->is_boolean()) return FailExpected(*active, Child(pointer, "active"), "true or false");
        out.active = active->get<bool>();
    }
    if (auto layer = json.find("layer"); layer != json.end())
        if (!ReadLayer(*layer, Child(pointer, "layer"), out.layer)) return false;
    if (auto position = json.find("position"); position != json.end())
        if (!FieldSource(*this, &*position, Child(pointer, "position"))
                 .ReadVec3(out.position, ContentLoader::PositionBounds()))
            return false;
    if (auto rotation = json.find("rotation"); rotation != json.end())
        if (!FieldSource(*this, &*rotation, Child(pointer, "rotation"))
                 .ReadEulerRotation(out.rotation, ContentLoader::RotationBounds()))
            return false;
    if (auto scale = json.find("scale"); scale != json.end()) {
        FieldSource source(*this, &*scale, Child(pointer, "scale"));
        // A single number stands for all three axes: 2 becomes (2, 2, 2).
        if (source.IsNumber()) {
            float s = 1;
            if (!source.ReadFloat(s, ContentLoader::ScaleBounds())) return false;
            out.scale = Vec3(s);
        } else if (!source.ReadVec3(out.scale, ContentLoader::ScaleBounds())) {
            return false;
        }
    }
    if (auto components = json.find("components"); components != json.end()) {
        std::string at = Child(pointer, "components");
        if (!components->is_array()) return FailExpected(*components, at, "a list of components");
        for (size_t i = 0; i < components->size(); ++i)
            if (!ParseComponent((*components)[i], Child(at, i), out, inheritedComponents)) return false;
    }
    return true;
}

bool ContentLoad::ParseFields(const Json& json, const std::string& pointer, const std::string& typeName,
                              const std::vector<FieldInfo>& fields, bool component,
                              std::vector<ParsedApplier>& out) {
    // Looks for unknown keys first, so a misspelt field is an error instead of being ignored.
    // "type" and a component's "enabled" are handled by the callers; in a record, "enabled" has to
    // be a field like the others.
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        if (key == "type" || (key == "enabled" && component)) continue;
        bool known =
            std::any_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; });
        if (known) continue;
        std::vector<std::string> names;
        for (const FieldInfo& f : fields) names.push_back(f.name);
        return Fail(Child(pointer, key),
                    names.empty()
                        ? fmt::format("unknown field: {} has no fields", typeName)
                        : fmt::format("unknown field of {} (its fields: {})", typeName, Join(names)));
    }
    // In the order the type describes them, so setters see their inputs in a fixed order.
    for (const FieldInfo& f : fields) {
        auto value = json.find(f.name);
        // A field left out adds no applier, so a new component or record keeps its own default and
        // an inherited one keeps what the template set.
        if (value == json.end()) continue;
        FieldApplier apply;
        // Checks the value now and leaves in `apply` the step that sets it later, so parsing works
        // without an object to write to.
        if (!f.read(FieldSource(*this, &*value, Child(pointer, f.name)), f.options, apply)) return false;
        out.push_back({std::move(apply), 0});
    }
    return true;
}

bool ContentLoad::ParseComponent(const Json& json, const std::string& pointer, ParsedNode& node,
                                 size_t inherited) {
    if (!json.is_object()) return FailExpected(json, pointer, "a component {\"type\": ..., fields...}");
    auto typeKey = json.find("type");
    if (typeKey == json.end()) return Fail(pointer, "expected a key \"type\" naming the component type");
    if (!typeKey->is_string()) return FailExpected(*typeKey, Child(pointer, "type"), "a component type name");
    const std::string& typeName = typeKey->get_ref<const std::string&>();
    const ContentComponentType* type = _registry.FindComponent(typeName);
    if (!type)
        return Fail(Child(pointer, "type"), fmt::format("unknown component type {}", Quoted(typeName)));

    // On a copy of a template, a type its root already has sets that component's fields instead of adding
    // one.
    ParsedComponent* target = nullptr;
    // Searches just the inherited components. On a node without a template `inherited` is 0, so
    // listing a type twice gives two components. If a copy inherited two of one type, the first is
    // the one changed.
    for (size_t i = 0; i < inherited && !target; ++i)
        if (node.components[i].typeName == type->name) target = &node.components[i];
    if (!target) {
        node.components.push_back({type, type->name, type->create, type->cast, {}, true});
        // Fetched after push_back, which may move the elements.
        target = &node.components.back();
    }
    if (auto enabled = json.find("enabled"); enabled != json.end()) {
        if (!enabled->is_boolean()) return FailExpected(*enabled, Child(pointer, "enabled"), "true or false");
        target->enabled = enabled->get<bool>();
    }
    // On an inherited component the new appliers go into the same list, behind those of the
    // template.
    return ParseFields(json, pointer, type->name, type->fields, true, target->appliers);
}

// Runs when the file's nodes are complete, since a reference may name a node further down. It
// writes the target's number into the cell that the field's NodeReference shares, so the field
// does not have to be read again.
bool ContentLoad::ResolveReferences(const std::vector<const ParsedNode*>& roots) {
    std::vector<const ParsedNode*> nodes;  // pre-order, the numbering of references
    auto walk = [&nodes](const ParsedNode& n, auto& self) -> void {
        // Copied nodes are in the tree as well, so nodes[i] is the node that ParseNode counted as
        // number i.
        nodes.push_back(&n);
        for (const ParsedNode& child : n.children) self(child, self);
    };
    for (const ParsedNode* root : roots) walk(*root, walk);

    FileContext& file = Current();
    for (const PendingReference& ref : file.references) {
        const char* needed = ref.requirement.componentName;
        std::string wanted = needed ? fmt::format("a node with {} {}", Article(needed), needed) : "a node";
        auto id = file.ids.find(ref.id);
        if (id == file.ids.end())
            return Fail(ref.pointer, fmt::format("expected a reference \"#id\" to {}, got {}", wanted,
                                                 Quoted("#" + ref.id)));
        // Set when the field wants a certain component. One of the target's components has to
        // satisfy it, and those that came from a template count too.
        if (ref.requirement.accepts) {
            const ParsedNode& target = *nodes[id->second];
            bool ok = std::any_of(
                target.components.begin(), target.components.end(),
                [&](const ParsedComponent& c) { return c.type && ref.requirement.accepts(*c.type); });
            if (!ok)
                return Fail(ref.pointer,
                            fmt::format("expected a reference \"#id\" to {}, got {}, which has no {}", wanted,
                                        Quoted("#" + ref.id), needed));
        }
        *ref.node = id->second;
    }
    return true;
}

bool ContentLoad::ParseScene(const std::string& relative, BuildScene& out) {
    Push(relative, "", true);
    Json json;
    if (!ReadJson(relative, json)) return false;
    if (!json.is_object()) return FailExpected(json, "", "a scene {\"scene\": \"Name\", \"objects\": [...]}");
    for (const auto& [key, value] : json.items())
        if (key != "scene" && key != "objects")
            return Fail(Child("", key), "unknown key of a scene (expected scene or objects)");
    auto name = json.find("scene");
    if (name == json.end()) return Fail("", "expected a key \"scene\" with the scene's name");
    if (!name->is_string() || name->get_ref<const std::string&>().empty())
        return FailExpected(*name, "/scene", "the scene's name");
    std::vector<ParsedNode> roots;
    if (auto objects = json.find("objects"); objects != json.end()) {
        if (!objects->is_array()) return FailExpected(*objects, "/objects", "a list of root nodes");
        // One counter runs through the scene's roots, and ids belong to the file, so a node can
        // refer to a node under another root.
        size_t counter = 0;
        // Checked before the resize, so an enormous list is refused before memory is taken for it.
        // `counter` stays at 0 here, as ParseNode counts the nodes itself.
        if (!CountObjects("/objects", 0, objects->size())) return false;
        roots.resize(objects->size());
        for (size_t i = 0; i < objects->size(); ++i)
            if (!ParseNode((*objects)[i], Child("/objects", i), roots[i], counter, 0)) return false;
        _objectsLoaded += counter;
    }
    // These point into `roots`, which must not grow or be moved until the checks below are done.
    std::vector<const ParsedNode*> rootPointers;
    for (const ParsedNode& root : roots) rootPointers.push_back(&root);
    if (!ResolveReferences(rootPointers)) return false;
    if (auto objects = json.find("objects"); objects != json.end()) {
        std::vector<const Json*> rootJson;
        std::vector<std::string> rootAt;
        for (size_t i = 0; i < objects->size(); ++i) {
            rootJson.push_back(&(*objects)[i]);
            rootAt.push_back(Child("/objects", i));
        }
        if (!CheckRestingPairs(rootPointers, rootJson, rootAt)) return false;
    }
    Pop();
    // The function stored in the BuildScene shares ownership of the parsed nodes. They stay alive
    // as long as that function does, and a scene loaded again is populated from the same nodes.
    auto scene = std::make_shared<const ContentScene>(std::move(roots));
    out = BuildScene{name->get<std::string>(), relative, [scene](Scene&) { scene->Populate(); }};
    return true;
}

// ---- colliders at rest ----

bool ContentLoad::CheckRestingPairs(const std::vector<const ParsedNode*>& roots,
                                    const std::vector<const Json*>& json,
                                    const std::vector<std::string>& pointers, size_t* pairsOut) {
    // One collider as a ball in world space, as collected by the walk below. The ball encloses the
    // collider, so the pairs counted from these can exceed the pairs that really touch.
    struct Volume {
        Vec3 center{0};
        float radius = 0;
        int layer = 0;
        bool trigger = false;
        bool body = false;
        size_t node = 0;  // pre-order number, to skip pairs within one object
        const std::string* pointer = nullptr;
    };
    std::vector<Volume> volumes;
    // Each string has its own allocation, so the pointers kept in `volumes` stay valid while this
    // list grows.
    std::vector<std::unique_ptr<std::string>> pointerStore;
    size_t counter = 0;
    // `at` is where the file wrote the node, or, for a node a template copy brought in, the copying node's
    // "template" key.
    auto walk = [&](const ParsedNode& node, const Json* written, const std::string& at, Vec3 position,
                    Quat rotation, Vec3 scale, bool bodyAbove, auto& self) -> void {
        const size_t index = counter++;
        // Uses the parent's rotation and scale, so it has to come before the two lines that update
        // them. Under an unrotated parent at (10, 0, 0) with scale 2, a child at (3, 0, 0) lands
        // at (16, 0, 0).
        position = position + rotation * (scale * node.position);
        rotation = rotation * node.rotation;
        scale = scale * node.scale;
        bool body = bodyAbove;
        // The components are searched for a body before volumes are made, because a body may be
        // listed after the collider it moves. `body` is also handed to the children.
        for (const ParsedComponent& c : node.components)
            if (c.type && c.type->body) body = true;
        // Inactive objects and switched-off colliders count too: the game may switch them on (a tutorial's
        // hidden props, the merge cells' colliders), and then they pair at once.
        pointerStore.push_back(std::make_unique<std::string>(at));
        for (const ParsedComponent& c : node.components) {
            if (!c.type || !c.type->restingVolume) continue;
            const RestingVolume v = c.type->restingVolume(c.appliers, scale);
            const Vec3 center = position + rotation * (scale * v.center);
            // Scales nested past what a float holds: the physics world leaves such a volume out too.
            if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) ||
                !std::isfinite(v.radius))
                continue;
            volumes.push_back(
                {center, v.radius, node.layer, v.trigger, body, index, pointerStore.back().get()});
        }
        const Json* writtenChildren = nullptr;
        if (written && written->is_object())
            if (auto it = written->find("children"); it != written->end() && it->is_array())
                writtenChildren = &*it;
        const size_t ownChildren = writtenChildren ? writtenChildren->size() : 0;
        const size_t copied = node.children.size() - std::min(node.children.size(), ownChildren);
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i < copied || !writtenChildren)
                self(node.children[i], nullptr, written ? Child(at, "template") : at, position, rotation,
                     scale, body, self);
            else
                self(node.children[i], &(*writtenChildren)[i - copied],
                     Child(Child(at, "children"), i - copied), position, rotation, scale, body, self);
        }
    };
    // The three lists run in parallel, one entry per root. A root starts at the origin, unrotated,
    // with scale 1.
    for (size_t r = 0; r < roots.size(); ++r)
        walk(*roots[r], json[r], pointers[r], Vec3(0), Quat(1, 0, 0, 0), Vec3(1), false, walk);
    // Set before the early return, so that a file with no more than one collider reports 0 pairs.
    if (pairsOut) *pairsOut = 0;
    if (volumes.size() < 2) return true;

    // Swept along the axis they spread most on, so volumes in a row along any axis are not all compared.
    Vec3 lo(INFINITY), hi(-INFINITY);
    // Measures the box around the centres; its longest side picks the axis. A spread of (3, 8, 1)
    // gives axis 1, and on a tie the earlier axis is taken.
    for (const Volume& v : volumes) {
        lo = glm::min(lo, v.center);
        hi = glm::max(hi, v.center);
    }
    const Vec3 spread = hi - lo;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    // Orders the balls by where they begin on that axis. Volumes that are not finite were left out
    // above; a NaN here would break the ordering std::sort relies on.
    std::sort(volumes.begin(), volumes.end(), [axis](const Volume& a, const Volume& b) {
        return a.center[axis] - a.radius < b.center[axis] - b.radius;
    });
    size_t pairs = 0;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const Volume& a = volumes[i];
        // Where ball `a` ends. The inner loop stops at the first ball that begins beyond it, since
        // those after it begin no earlier. With centre 2 and radius 1 the reach is 3, so a ball at
        // 6 with radius 2, which begins at 4, ends the search.
        const float reach = a.center[axis] + a.radius;
        for (size_t j = i + 1; j < volumes.size() && volumes[j].center[axis] - volumes[j].radius <= reach;
             ++j) {
            const Volume& b = volumes[j];
            if (a.node == b.node) continue;
            // Two solid colliders without a body make no pair; a trigger or a body on either side
            // is enough.
            if (!a.trigger && !b.trigger && !a.body && !b.body) continue;
            // Asking one mask is enough, because LoadBuildSettings clears the bit in both.
            if (((_collisionMasks[static_cast<size_t>(a.layer)] >> b.layer) & 1u) == 0) continue;
            const float touch = a.radius + b.radius;
            const Vec3 d = a.center - b.center;
            // Compares squares, which avoids the root. Balls that just touch count: radii 1 and 2
            // at distance 3 give 9 > 9, which is false.
            if (glm::dot(d, d) > touch * touch) continue;
            // Gives up at the first pair over the limit. *pairsOut then still holds 0, so the
            // count means something just when the result is true.
            if (++pairs > ContentLoader::kMaxRestingPairs)
                return Fail(*b.pointer,
                            fmt::format("the colliders of this file touch one another in more than {} pairs "
                                        "where they are placed (triggers, or bodies, in one spot); each pair "
                                        "costs work every physics step",
                                        ContentLoader::kMaxRestingPairs));
        }
    }
    if (pairsOut) *pairsOut = pairs;
    return true;
}

// ---- records ----

bool ContentLoad::ParseRecord(RecordFile& file) {
    // Turns the fields into appliers and leaves the record object untouched. Its context has
    // `nodes` false, so a "#id" reference in a record is refused.
    Push(file.relative, "record " + file.name, false);
    if (!ParseFields(file.json, "", file.type->name, file.type->fields, false, file.fields)) return false;
    Pop();
    return true;
}

bool ContentLoad::ValidateRecords() {
    // First fills all the records, then validates them: a validator that follows a reference to
    // another record finds its fields set. The empty resolver is enough, as records hold no node
    // references.
    for (auto& [name, file] : _records)
        for (const ParsedApplier& a : file.fields) a.apply(file.record.get(), FieldResolver());
    for (auto& [name, file] : _records) {
        if (!file.type->validate) continue;
        if (std::optional<std::string> problem = file.type->validate(file.record.get())) {
            // The files were popped long ago, so the record's file is pushed again to give the
            // error its name.
            Push(file.relative, "", false);
            return Fail("", *problem);
        }
    }
    return true;
}

// ---- references between files ----

bool ContentLoad::AddNodeReference(const Json& value, const std::string& pointer,
                                   const NodeRequirement& requirement, NodeReference& out) {
    // null and "" both mean that no node is wanted, and neither leaves anything to resolve.
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
        out.node = nullptr;
        return true;
    }
    const char* needed = requirement.componentName;
    std::string wanted = needed ? fmt::format("a node with {} {}", Article(needed), needed) : "a node";
    // The size test refuses a lone "#", which would name an empty id.
    if (!value.is_string() || value.get_ref<const std::string&>().size() < 2 ||
        value.get_ref<const std::string&>().front() != '#')
        return FailExpected(value, pointer, fmt::format("a reference \"#id\" to {}", wanted));
    if (!Current().nodes)
        return Fail(pointer,
                    "a record cannot refer to a node; \"#id\" references work in templates and scenes");
    // The node's number is not known until the file is complete. `out` and the pending entry share
    // this cell, and ResolveReferences replaces the 0.
    auto node = std::make_shared<size_t>(0);
    Current().references.push_back({value.get<std::string>().substr(1), pointer, requirement, node});
    out.node = std::move(node);
    return true;
}

bool ContentLoad::FindTemplate(const Json& value, const std::string& pointer, std::shared_ptr<Prefab>& out,
                               bool copiedAtRunTime) {
    out = nullptr;
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return true;
    constexpr const char* kExpected = "the name of a template under templates/ or levels/";
    if (!value.is_string()) return FailExpected(value, pointer, kExpected);
    auto found = _templates.find(value.get_ref<const std::string&>());
    if (found == _templates.end()) return FailExpected(value, pointer, kExpected);
    // Holding a template in a field counts as an edge just like copying it, so CheckCycles sees
    // rings made of both.
    AddEdge("template " + found->first, pointer);
    // The template may not be parsed yet, so its size is unknown. The place is noted, and
    // CheckRunTimeCopies compares the numbers later.
    if (copiedAtRunTime) _runTimeCopies.push_back({found->first, Current().shown, pointer});
    // The tree behind this pointer may still be empty; Run fills it once the load has passed its
    // checks.
    out = found->second.prefab;
    return true;
}

bool ContentLoad::CheckRunTimeCopies() {
    // Runs after the templates are parsed, when nodeCount and restingPairs are final. No file is
    // on the stack by then, so the errors are built from the place noted in FindTemplate instead
    // of through Fail.
    for (const RunTimeCopy& copy : _runTimeCopies) {
        const TemplateFile& file = _templates.at(copy.name);
        if (file.restingPairs > ContentLoader::kMaxRestingPairsPerRunTimeCopy) {
            if (!_error)
                _error =
                    ContentError{copy.shown, copy.pointer,
                                 fmt::format("the colliders of the template {} touch one another in {} pairs "
                                             "where they are placed, more than the {} a template copied "
                                             "while the game runs (pooled or spawned) may make",
                                             Quoted(copy.name), file.restingPairs,
                                             ContentLoader::kMaxRestingPairsPerRunTimeCopy)};
            return false;
        }
        if (file.nodeCount <= ContentLoader::kMaxObjectsPerRunTimeCopy) continue;
        if (!_error)
            _error = ContentError{
                copy.shown, copy.pointer,
                fmt::format("the template {} holds {} objects (template copies included), more than the {} a "
                            "template copied while the game runs (pooled or spawned) may hold",
                            Quoted(copy.name), file.nodeCount, ContentLoader::kMaxObjectsPerRunTimeCopy)};
        return false;
    }
    return true;
}

bool ContentLoad::FindRecord(const Json& value, const std::string& pointer, std::type_index type,
                             std::shared_ptr<const void>& out) {
    out = nullptr;
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return true;
    // Found by the field's C++ type, which gives the name for the messages and the entry to
    // compare with.
    const ContentRecordType* recordType = _registry.FindRecord(type);
    if (!recordType)
        return Fail(pointer, "the record type of this field is not registered (register it with AddRecord)");
    std::string expected =
        fmt::format("the name of {} {} record under settings/", Article(recordType->name), recordType->name);
    if (!value.is_string()) return FailExpected(value, pointer, expected);
    auto found = _records.find(value.get_ref<const std::string&>());
    if (found == _records.end()) return FailExpected(value, pointer, expected);
    // `out` is a pointer to void and carries no type, so whoever casts it back depends on this
    // check.
    if (found->second.type != recordType)
        return Fail(pointer, fmt::format("expected {}, got {}, which is {} {}", expected, Excerpt(value),
                                         Article(found->second.type->name), found->second.type->name));
    // Noted for CheckCycles, which walks records and templates in one graph.
    AddEdge("record " + found->first, pointer);
    out = found->second.record;
    return true;
}

// Templates and records hold the templates and records they name; a cycle among them could never be freed,
// and would copy itself without end.
bool ContentLoad::CheckCycles() {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    auto visit = [&](const std::string& key, auto& self) -> bool {
        state[key] = 1;
        path.push_back(key);
        // A depth-first walk along what this file names. `path` holds the files from the starting
        // point to here.
        for (const Edge& edge : _edges[key]) {
            // The edge leads back to a file on the current path. If the path is X, A, B and B
            // names A, the message leaves X out and shows A, B and A again. It points at the place
            // in B's file that closes the ring.
            if (state[edge.to] == 1) {
                std::string cycle;
                bool in = false;
                for (const std::string& k : path) {
                    in = in || k == edge.to;
                    if (in) cycle += k + " -> ";
                }
                cycle += edge.to;
                if (!_error) _error = ContentError{edge.shown, edge.pointer, "reference cycle: " + cycle};
                return false;
            }
            if (state[edge.to] == 0 && !self(edge.to, self)) return false;
        }
        path.pop_back();
        // A finished file is not walked again, however many others name it.
        state[key] = 2;
        return true;
    };
    // Copied first, because _edges[key] in `visit` adds an empty entry for a file that names
    // nothing, and that would change the map during the loop.
    std::vector<std::string> keys;
    for (const auto& [key, edges] : _edges) keys.push_back(key);
    for (const std::string& key : keys)
        if (state[key] == 0 && !visit(key, visit)) return false;
    return true;
}

// ---- the run ----

std::optional<ContentError> ContentLoad::Run(ContentDatabase& out) {
    // Filled in place of `out`, so a failed load leaves the caller's database as it was. The maps
    // and counts of this object are not reset, so one ContentLoad serves one run.
    ContentDatabase db;
    if (!LoadBuildSettings(db) || !DiscoverTemplates() || !DiscoverRecords()) return _error;
    // Templates already parsed because another one copies them return at once.
    for (auto& [name, file] : _templates)
        if (!ParseTemplate(file)) return _error;
    for (auto& [name, file] : _records)
        if (!ParseRecord(file)) return _error;
    for (const std::string& relative : _scenePaths) {
        BuildScene scene;
        if (!ParseScene(relative, scene)) return _error;
        db._buildScenes.push_back(std::move(scene));
    }
    // These need the whole graph: edges, run-time copies and record fields are complete only now.
    // ValidateRecords comes last because it is the step that writes into the record objects.
    if (!CheckCycles() || !CheckRunTimeCopies() || !ValidateRecords()) return _error;

    // Everything checked: fill the templates that fields already hold.
    for (auto& [name, file] : _templates) {
        // Fills the existing Prefab instead of making a new one, so fields that took the pointer
        // in FindTemplate see the tree as well.
        file.prefab->root() = file.root.ToPrefabNode();
        db._templates.emplace(name, file.prefab);
    }
    for (auto& [name, file] : _records)
        db._records.emplace(
            name, ContentDatabase::StoredRecord{file.type->type, file.record, Shown(file.relative)});
    out = std::move(db);
    return std::nullopt;
}

}  // namespace horde
