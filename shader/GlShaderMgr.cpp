// The code-block registry and the file loader; no GL calls here.
#include "GlShaderMgr.h"

#include "ConsoleText.h"
#include "ShaderSourceFile.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <functional>

const char* const GlShaderMgr::shaderTypeNames[4] = {"vertexshader", "fragmentshader", "geometryshader", "codeblock"};

std::vector<ShdrInfo> GlShaderMgr::shdrInfoList;
std::vector<GlShaderMgr::NameSlot> GlShaderMgr::nameIndex;
std::vector<std::string>* GlShaderMgr::messageLog = nullptr;
bool GlShaderMgr::quiet = false;
bool GlShaderMgr::messagesEscaped = false;
bool GlShaderMgr::consoleEscaped = false;

void GlShaderMgr::ReportLine(const std::string& text) {
    std::string escaped;
    const std::string& line = messagesEscaped || consoleEscaped ? (escaped = EscapeControlBytes(text)) : text;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (messageLog != nullptr) {
        messageLog->push_back(line);
    }
}

void GlShaderMgr::SetMessageLog(std::vector<std::string>* log) { messageLog = log; }

void GlShaderMgr::SetQuiet(bool on) { quiet = on; }

void GlShaderMgr::SetMessagesEscaped(bool on) { messagesEscaped = on; }

void GlShaderMgr::SetConsoleEscaped(bool on) { consoleEscaped = on; }

std::string GlShaderMgr::ForStdout(const std::string& text) {
    return consoleEscaped ? EscapeControlBytesOfLines(text) : text;
}

bool GlShaderMgr::LoadShaderSource(const char* fileName) {
    // Binary mode: the parser drops the carriage return before a line feed
    // itself, so the result is the same on every platform.
    const OpenedShaderFile file = OpenShaderSourceFile(fileName);
    if (file.stream == nullptr) {
        // Where open() itself failed, the one line as ever; a file refused
        // once open says why.
        const bool refused = file.result == ShaderFileOpening::notRegular || file.result == ShaderFileOpening::tooLarge;
        ReportLine(std::string("GlShaderMgr::LoadShaderSource: Failed to open shader source file ") + fileName +
                   (refused ? ": " + file.reason : std::string()) + ".");
        return false;
    }
    const bool ok = LoadShaderStream(file.stream, fileName);
    std::fclose(file.stream);
    return ok;
}

bool GlShaderMgr::LoadShaderStream(std::FILE* file, const char* fileName, std::size_t readBytes,
                                   std::uint64_t maxBytes) {
    return ShaderBlockParser::ParseStream(file, fileName, registrySink, readBytes, maxBytes);
}

bool GlShaderMgr::LoadShaderText(std::string_view text, const char* fileName) {
    return ShaderBlockParser::ParseText(text, fileName, registrySink);
}

const ShaderBlockSink GlShaderMgr::registrySink = {nullptr, BeginBlock, BodyLine, EndBlock, Message};

bool GlShaderMgr::BeginBlock(void*, std::string_view type, std::string_view name, unsigned long long line) {
    std::string typeName(type);
    if (!AllocateShdrInfo(typeName, std::string(name))) {
        return false;
    }
    shdrInfoList.back().beginLine = line;
    return true;
}

void GlShaderMgr::BodyLine(void*, std::string_view line) {
    // Room for the line and its line feed at once, growing by doubling, so a
    // one-line body costs one allocation, not two.
    std::string& source = shdrInfoList.back().sourceText;
    const std::size_t needed = source.size() + line.size() + 1;
    if (needed > source.capacity()) {
        source.reserve(std::max(needed, 2 * source.capacity()));
    }
    source.append(line.data(), line.size());
    source.push_back('\n');
}

void GlShaderMgr::EndBlock(void*, unsigned long long line) { shdrInfoList.back().endLine = line; }

void GlShaderMgr::Message(void*, const std::string& text) { ReportLine(text); }

bool GlShaderMgr::AllocateShdrInfo(std::string& typeName, const std::string& blockName) {
    for (char& c : typeName) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    int type = -1;
    for (int i = 0; i < 4 && type < 0; ++i) {
        if (typeName == shaderTypeNames[i]) {
            type = i;
        }
    }
    if (type < 0) {
        ReportLine("GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" + typeName + "'.");
        return false;
    }
    if (2 * (shdrInfoList.size() + 1) > nameIndex.size()) {
        GrowNameIndex();
    }
    const std::size_t hash = std::hash<std::string>()(blockName);
    NameSlot& slot = SlotFor(blockName, hash);
    if (slot.entry != 0) {
        ReportLine("GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `" + blockName + "'.");
        return false;
    }
    slot = NameSlot{hash, shdrInfoList.size() + 1};
    shdrInfoList.push_back(ShdrInfo{type, blockName, std::string(), 0, 0, 0, 0, std::string()});
    return true;
}

std::size_t GlShaderMgr::FindShdrInfo(const std::string& name) {
    // Names are unique, so the indexed position is also the first match.
    if (nameIndex.empty()) {
        return shdrInfoList.size();
    }
    const NameSlot& slot = SlotFor(name, std::hash<std::string>()(name));
    return slot.entry != 0 ? slot.entry - 1 : shdrInfoList.size();
}

// The slot holding name, or the empty one where it belongs.
GlShaderMgr::NameSlot& GlShaderMgr::SlotFor(const std::string& name, std::size_t hash) {
    const std::size_t mask = nameIndex.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        NameSlot& slot = nameIndex[i];
        if (slot.entry == 0 || (slot.hash == hash && shdrInfoList[slot.entry - 1].blockName == name)) {
            return slot;
        }
    }
}

// Doubles the table; the slots keep their hashes, so no name is hashed again.
void GlShaderMgr::GrowNameIndex() {
    std::vector<NameSlot> old(std::max<std::size_t>(16, 2 * nameIndex.size()), NameSlot{0, 0});
    old.swap(nameIndex);
    for (const NameSlot& slot : old) {
        if (slot.entry != 0) {
            SlotFor(shdrInfoList[slot.entry - 1].blockName, slot.hash) = slot;
        }
    }
}

void GlShaderMgr::ClearShdrInfo() {
    // Swapped with empty ones, not cleared, so the memory goes too and a
    // reload starts from the registry the program started with.
    std::vector<ShdrInfo>().swap(shdrInfoList);
    std::vector<NameSlot>().swap(nameIndex);
}

std::size_t GlShaderMgr::NumShdrInfo() { return shdrInfoList.size(); }

const ShdrInfo& GlShaderMgr::GetShdrInfo(std::size_t i) {
    assert(i < shdrInfoList.size());
    return shdrInfoList[i];
}
