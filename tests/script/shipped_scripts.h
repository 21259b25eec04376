// The scripts the repository ships, for tests that run every one of them: the blocks of the
// self-test file, the script blocks of the configuration samples, and the fuzz seed corpus.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qob {

struct Source {
  std::string name;
  std::string text;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scripts of the self-test file, one per EXPECT block, as its runner compiles them.
inline std::vector<Source> SelfTestBlocks() {
  std::vector<Source> blocks;
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/assets/scriptTest");
  std::string line, block;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("EXPECT", 0) == 0) {
      blocks.push_back({"scriptTest:" + std::to_string(number), block});
      block.clear();
    } else {
      block += line + "\n";
    }
  }
  return blocks;
}

// The files of a folder of the repository, in name order so that derived inputs replay.
inline std::vector<std::filesystem::path> FilesIn(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(PI_SOURCE_DIR) + "/" + folder)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The "#script" ... "#endscript" blocks of the configuration samples.
inline std::vector<Source> ConfigurationBlocks() {
  std::vector<Source> blocks;
  for (const std::filesystem::path& file : FilesIn("fuzz/corpus/config")) {
    std::istringstream in(ReadFile(file));
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("#script", 0) == 0) {
        inside = true;
        block.clear();
      } else if (line.rfind("#endscript", 0) == 0) {
        inside = false;
        blocks.push_back({file.filename().string(), block});
      } else if (inside) {
        block += line + "\n";
      }
    }
  }
  return blocks;
}

// The patch lines of the configuration samples: what is not a directive, a comment or a
// script block.
inline std::vector<Source> PatchLines() {
  std::vector<Source> lines;
  for (const std::filesystem::path& file : FilesIn("fuzz/corpus/config")) {
    std::istringstream in(ReadFile(file));
    std::string line;
    bool inScript = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("#script", 0) == 0) inScript = true;
      if (line.rfind("#endscript", 0) == 0) inScript = false;
      if (inScript || line.empty() || line[0] == '#' || line[0] == '/' || line[0] == ' ' ||
          line.find('=') == std::string::npos) {
        continue;
      }
      lines.push_back({file.filename().string(), line});
    }
  }
  return lines;
}

inline std::vector<Source> FuzzCorpus() {
  std::vector<Source> sources;
  for (const std::filesystem::path& file : FilesIn("fuzz/corpus/script")) {
    sources.push_back({file.filename().string(), ReadFile(file)});
  }
  return sources;
}

inline std::vector<Source> ShippedScripts() {
  std::vector<Source> all = SelfTestBlocks();
  for (auto* more : {&ConfigurationBlocks, &FuzzCorpus}) {
    for (Source& s : more()) all.push_back(std::move(s));
  }
  return all;
}

// [count] variants of [sources], each with a few edits: a character deleted, or a character or
// one of the language's short forms (operators, casts, generics, lambdas, keywords) inserted or
// written over one, from a fixed seed, so a failure replays.
inline std::vector<Source> Mutants(const std::vector<Source>& sources, size_t count,
                                   unsigned seed = 12) {
  static const std::string alphabet = "(){}[];,.:?=<>+-*/%&|^!~@$#_\"\\'\n\r\t 0123456789aeEfxuLd";
  static const std::vector<std::string> snippets = {
      "(int)",
      "(x)",
      " is int",
      " as string",
      "new ",
      "=>",
      "?[",
      "List<int>",
      "[]",
      "[,]",
      "<",
      ">",
      ">>",
      "x =",
      "++",
      "--",
      "case 1:",
      "default:",
      "var ",
      "function ",
      "void ",
      "return ",
      "if (a) ",
      "else ",
      "a.b<int>()",
      "{ 1, 2 }",
      "?",
      "??",
      "x => x",
      "(int a) => a",
      "using A.B;",
      "typeof(int)",
      "\xc3\xbc",
      "\xf0\x9f\x98\x80",
      "\"\xe2\x82\xac\"",
  };
  std::mt19937 random(seed);
  std::vector<Source> mutants;
  for (size_t n = 0; n < count; ++n) {
    const Source& base = sources[n % sources.size()];
    std::string text = base.text;
    const size_t edits = 1 + random() % 3;
    for (size_t e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = random() % text.size();
      const std::string piece = random() % 2 ? std::string(1, alphabet[random() % alphabet.size()])
                                             : snippets[random() % snippets.size()];
      switch (random() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, piece);
          break;
        default:
          text.replace(at, 1, piece);
          break;
      }
    }
    mutants.push_back({base.name + " mutant " + std::to_string(n), std::move(text)});
  }
  return mutants;
}

}  // namespace qob
