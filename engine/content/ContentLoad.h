#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldSource.h"
#include "engine/content/ParsedNode.h"

namespace horde {

// One run of the content loader over one folder (private to engine/content; ContentLoader is the entry
// point). Files are read and parsed into plain data; the first error stops the run and is the one reported.
class ContentLoad {
public:
    using Json = nlohmann::json;

    ContentLoad(const ContentRegistry& registry, std::string contentDir);
    std::optional<ContentError> Run(ContentDatabase& out);

    // For FieldSource, about the file being read now. Each returns false once an error is recorded.
    bool Fail(const std::string& pointer, std::string what);
    bool FailExpected(const Json& value, const std::string& pointer, std::string_view expected);
    bool AddNodeReference(const Json& value, const std::string& pointer, const NodeRequirement& requirement,
                          NodeReference& out);
    bool FindTemplate(const Json& value, const std::string& pointer, std::shared_ptr<Prefab>& out,
                      bool copiedAtRunTime);
    bool FindRecord(const Json& value, const std::string& pointer, std::type_index type,
                    std::shared_ptr<const void>& out);

    // A layer number 0..31 or a name from build.json.
    bool ReadLayer(const Json& value, const std::string& pointer, int& out);

    static std::string Excerpt(const Json& value);

private:
    enum class ParseState { NotYet, Parsing, Done };
    struct TemplateFile {
        std::string name;
        std::string relative;
        Json json;
        std::shared_ptr<Prefab>
            prefab;  // handed out to fields before it is filled, so files may refer forward
        ParseState state = ParseState::NotYet;
        ParsedNode root;
        size_t nodeCount = 0;
        size_t restingPairs = 0;  // see CheckRestingPairs
        size_t height = 0;        // levels of objects in the tree, copies included (a lone root is 1)
        std::map<std::string, size_t, std::less<>> ids;  // its nodes' ids and pre-order positions
    };
    struct RecordFile {
        std::string name;
        std::string relative;
        Json json;
        const ContentRecordType* type = nullptr;
        std::shared_ptr<void> record;  // likewise handed out before its fields are set
        // Set on the record only once no reference cycle exists, so a failed load never leaves records
        // holding each other (they could not be freed).
        std::vector<ParsedApplier> fields;
    };
    struct PendingReference {
        std::string id;
        std::string pointer;
        NodeRequirement requirement;
        std::shared_ptr<size_t> node;
    };
    // The file being read. Template files nest while a node copies another template.
    struct FileContext {
        std::string shown;  // the file as errors name it
        std::string
            key;  // in the reference graph ("template X", "record X"); empty for scenes and build.json
        bool nodes = false;  // "#id" references allowed
        std::map<std::string, size_t, std::less<>> ids;
        std::map<std::string, std::string, std::less<>> idPointers;
        std::vector<PendingReference> references;
        size_t deepest = 0;  // deepest object level reached so far in this file's tree (the root is 0)
    };
    struct Edge {
        std::string to;
        std::string shown;
        std::string pointer;
    };
    // A field naming a template that is copied while the game runs; checked once every template is read.
    struct RunTimeCopy {
        std::string name;
        std::string shown;
        std::string pointer;
    };

    std::string Shown(const std::string& relative) const;
    FileContext& Current() { return *_contexts.back(); }
    void Push(std::string relative, std::string key, bool nodes);
    void Pop() { _contexts.pop_back(); }
    void AddEdge(const std::string& to, const std::string& pointer);

    bool ReadJson(const std::string& relative, Json& out);
    bool LoadBuildSettings(ContentDatabase& db);
    bool FindFiles(const char* folder, std::vector<std::string>& out);
    bool DiscoverTemplates();
    bool DiscoverRecords();

    bool ParseTemplate(TemplateFile& file);
    // `depth` is the object level of the node in the tree being built (a root is 0).
    bool ParseNode(const Json& json, const std::string& pointer, ParsedNode& out, size_t& counter,
                   size_t depth);
    // The keys of a node on top of what it already is (a new node, a copied root, an overridden copied
    // child): its id (at pre-order position `index`), name, active flag, layer, transform and components; the
    // first `inherited` components are copied ones that an entry of their type sets instead of adding
    // another.
    bool ParseNodeKeys(const Json& json, const std::string& pointer, ParsedNode& out, size_t index,
                       size_t inherited);
    // A child entry of a copy that names a node of the copied template by its id: sets that node's keys.
    bool ParseOverride(const Json& json, const std::string& pointer, ParsedNode& copiedRoot, size_t rootIndex,
                       size_t copiedPosition);
    // Counts `count` more objects of the current template or scene against the limits.
    bool CountObjects(const std::string& pointer, size_t counter, size_t count);
    bool ParseComponent(const Json& json, const std::string& pointer, ParsedNode& node, size_t inherited);
    // The fields of one component (which also takes "enabled") or record; "type" names the type.
    bool ParseFields(const Json& json, const std::string& pointer, const std::string& typeName,
                     const std::vector<FieldInfo>& fields, bool component, std::vector<ParsedApplier>& out);
    bool ResolveReferences(const std::vector<const ParsedNode*>& roots);
    bool ParseRecord(RecordFile& file);
    bool ParseScene(const std::string& relative, BuildScene& out);
    // The pairs the colliders of a parsed template or scene make at rest (kMaxRestingPairs); `json` holds the
    // roots as the file wrote them, `pointers` their JSON pointers.
    bool CheckRestingPairs(const std::vector<const ParsedNode*>& roots, const std::vector<const Json*>& json,
                           const std::vector<std::string>& pointers, size_t* pairs = nullptr);
    bool CheckCycles();
    bool CheckRunTimeCopies();
    bool ValidateRecords();

    const ContentRegistry& _registry;
    std::string _contentDir;
    std::filesystem::path _realContentDir;  // links resolved
    std::optional<ContentError> _error;
    std::vector<std::unique_ptr<FileContext>> _contexts;
    std::array<std::string, ContentDatabase::kLayerCount> _layerNames{};
    std::array<uint32_t, ContentDatabase::kLayerCount> _collisionMasks{};
    std::vector<std::string> _scenePaths;
    std::map<std::string, TemplateFile, std::less<>> _templates;
    std::map<std::string, RecordFile, std::less<>> _records;
    std::map<std::string, std::vector<Edge>> _edges;
    std::vector<RunTimeCopy> _runTimeCopies;
    size_t _objectsLoaded = 0;  // every template's and scene's objects, for kMaxObjectsPerLoad
};

}  // namespace horde
