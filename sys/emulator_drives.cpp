/*
 * Reads a DOSBox configuration or a dosemu2 batch file and turns its directory mounts into
 * "D:=/dir" entries, with a note for each mount line it skips. ReadEmulatorMounts splits the text
 * into lines and decides once, for the whole text, which kind of file it is. It passes each line
 * it reads through Trimmed, Words and CommandName, then hands mount or lredir commands to a
 * Reader. The Reader records which line mounted each letter, so a second mount of that letter is
 * skipped and an unmount frees the letter again. A relative directory ends the read with the error
 * set.
 */
#include "sys/emulator_drives.h"

#include <map>

namespace vz {

namespace {

constexpr std::string_view Blanks = " \t";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

// An all-blank line gives an empty view. Only spaces and tabs are trimmed, because a "\r" is
// already removed when the lines are split.
std::string_view Trimmed(std::string_view line) {
  const size_t start = line.find_first_not_of(Blanks);
  if (start == std::string_view::npos) return {};
  return line.substr(start, line.find_last_not_of(Blanks) - start + 1);
}

// A batch line's words: blanks separate them, double quotes group and are dropped.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  // A quote also begins a word, so "" alone yields an empty word. mount d "/srv/my bbs" gives
  // mount, d and /srv/my bbs, and an unclosed quote groups everything to the line's end.
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// "Z:\MOUNT.COM" and "mount" are both MOUNT.
std::string CommandName(std::string_view word) {
  const size_t slash = word.find_last_of("\\/:");
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  std::string name = Lower(word);
  for (std::string_view extension : {".com", ".exe", ".bat"})
    if (name.ends_with(extension)) name.resize(name.size() - extension.size());
  return name;
}

// "d" or "d:" (DOSBox), "d:" (lredir); 0 when the word is no drive letter.
char DriveLetter(std::string_view word) {
  // "d" and "D:" give 'D'; "dd", "d:\" and "1" give 0. A second character must be a colon, and the
  // first must be a letter.
  if (word.empty() || word.size() > 2 || (word.size() == 2 && word[1] != ':')) return 0;
  const char letter = Upper(word[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Mounts and Error are the caller's outputs, written in place. ReadEmulatorMounts advances
// LineNumber before each line, so At() names the line being read.
struct Reader {
  HostPaths Style;
  std::string_view Home;
  EmulatorMounts& Mounts;
  std::string& Error;
  std::map<char, size_t> MountedOn;  // letter -> the line of its mount
  size_t LineNumber = 0;

  std::string At() const { return "line " + std::to_string(LineNumber) + ": "; }
  void Note(const std::string& note) { Mounts.Notes.push_back(At() + note); }

  void Unmount(char letter) {
    // Only a letter with a recorded mount is unmounted. Its entry is found in Drives by its "D:="
    // prefix, and removing it leaves the letter free for a later mount.
    if (MountedOn.erase(letter) == 0) return;
    const std::string prefix = std::string(1, letter) + ":=";
    std::erase_if(Mounts.Drives, [&](const std::string& drive) { return drive.starts_with(prefix); });
  }

  // False (Error set) for a relative directory.
  bool Mount(char letter, std::string directory, std::string_view emulator) {
    // With home "/home/bbs", "~/dos" becomes "/home/bbs/dos". "~user" is kept as written and is
    // then refused as relative.
    if (directory == "~" || directory.starts_with("~/")) directory = std::string(Home) + directory.substr(1);
    DriveMap map;
    map.Style = Style;
    if (!IsAbsoluteHostPath(map, directory)) {
      Error = At() + letter + ": \"" + directory + "\" is a relative directory, which " + std::string(emulator) +
              " takes from wherever it is started: write it absolute";
      return false;
    }
    if (auto earlier = MountedOn.find(letter); earlier != MountedOn.end()) {
      Note(std::string(1, letter) + ": is mounted already on line " + std::to_string(earlier->second) +
           ": skipped, as " + std::string(emulator) + " does");
      return true;
    }
    MountedOn[letter] = LineNumber;
    Mounts.Drives.push_back(std::string(1, letter) + ":=" + directory);
    return true;
  }

  // Options are compared case-blind. Of the other words, the first names the letter and the second
  // the directory. Only Mount can return false.
  bool DosboxMount(const std::vector<std::string>& words) {
    std::string type = "dir";
    bool unmount = false;
    std::vector<std::string_view> positional;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string option = Lower(words[i]);
      if (!option.starts_with('-')) {
        positional.push_back(words[i]);
      } else if (option == "-t" && i + 1 < words.size()) {
        type = Lower(words[++i]);
      } else if (option == "-label" || option == "-freesize" || option == "-size" || option == "-usecd") {
        ++i;  // its value
      } else if (option == "-u") {
        unmount = true;
      } else if (option == "-cd") {
        return true;  // lists the CD-ROM drives
      }
    }
    if (positional.empty()) return true;  // lists the mounts
    const char letter = DriveLetter(positional[0]);
    if (letter == 0) {
      Note("mount \"" + std::string(positional[0]) + "\" names no drive letter: skipped");
      return true;
    }
    if (unmount) {
      Unmount(letter);
      return true;
    }
    if (positional.size() < 2) {
      Note(std::string("mount ") + letter + ": names no directory: skipped");
      return true;
    }
    if (type == "cdrom" || type == "iso") {
      Note(std::string(1, letter) + ": is a CD-ROM, not a directory: skipped");
      return true;
    }
    if (type != "dir") {
      Note(std::string(1, letter) + ": is mounted as " + type + ", not as a directory: skipped");
      return true;
    }
    return Mount(letter, std::string(positional[1]), "DOSBox");
  }

  // Options may appear anywhere after "lredir", and "del" as the first positional word means
  // removal. After the letter and directory, any further words are checked for a CD-ROM flag. Only
  // directories under linux\fs map to this system.
  bool Lredir(const std::vector<std::string>& words) {
    bool remove = false;
    bool nextFree = false;
    bool cdrom = false;
    std::vector<std::string_view> positional;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string option = Lower(words[i]);
      if (!option.starts_with('-')) {
        positional.push_back(words[i]);
      } else if (option == "-d") {
        remove = true;
      } else if (option.starts_with("-n")) {
        nextFree = true;
        cdrom = cdrom || option.find('c') != std::string::npos;
      } else if (option.starts_with("-c")) {
        cdrom = true;
      }
    }
    if (!positional.empty() && Lower(positional[0]) == "del") {
      remove = true;
      positional.erase(positional.begin());
    }
    if (positional.empty()) return true;  // lists the redirections
    if (remove) {
      if (const char letter = DriveLetter(positional[0]); letter != 0) Unmount(letter);
      return true;
    }
    if (nextFree) {
      Note(std::string(cdrom ? "a CD-ROM" : "a directory") + " on the next free drive (-n): skipped, its letter is "
           "known only when dosemu2 runs; give it a letter");
      return true;
    }
    // Unlike DOSBox, a bare "d" is not accepted here: the letter must carry its colon.
    const char letter = positional[0].size() == 2 ? DriveLetter(positional[0]) : 0;
    if (letter == 0) {
      Note("lredir \"" + std::string(positional[0]) + "\" names no drive letter: skipped");
      return true;
    }
    if (positional.size() < 2) {
      Note(std::string("lredir ") + letter + ": names no directory: skipped");
      return true;
    }
    for (size_t i = 2; i < positional.size(); ++i) {
      const std::string flag = Lower(positional[i]);
      cdrom = cdrom || flag == "c" || flag == "cdrom";
    }
    if (cdrom) {
      Note(std::string(1, letter) + ": is a CD-ROM, not a directory: skipped");
      return true;
    }
    // "\\linux\fs\srv\bbs" or "linux\fs/srv/bbs": this system's /srv/bbs.
    std::string directory(positional[1]);
    // The first ten characters are compared case-blind, with "/" read as "\". "\\linux\fs" is ten
    // characters long and "linux\fs" eight, and that length is what gets cut off.
    std::string prefix = Lower(directory.substr(0, 10));
    for (char& c : prefix) c = c == '/' ? '\\' : c;
    size_t skip = 0;
    if (prefix.starts_with("\\\\linux\\fs")) skip = 10;
    else if (prefix.starts_with("linux\\fs")) skip = 8;
    if (skip == 0) {
      Note(std::string(1, letter) + ": \"" + directory + "\" is no directory of this system (linux\\fs\\...): skipped");
      return true;
    }
    // With "\\linux\fs\srv\bbs" the rest is "\srv\bbs", which gives "/srv/bbs". A bare "linux\fs"
    // leaves nothing and becomes "/".
    directory = directory.substr(skip);
    for (char& c : directory) c = c == '\\' ? '/' : c;
    if (directory.empty()) directory = "/";
    return Mount(letter, directory, "dosemu2");
  }
};

// A "]" anywhere in the line is enough, so "[autoexec] # x" counts as a header.
bool IsSectionLine(std::string_view line) { return line.starts_with('[') && line.find(']') != std::string_view::npos; }

}  // namespace

bool ReadEmulatorMounts(std::string_view text, HostPaths style, std::string_view home, EmulatorMounts& mounts,
                        std::string& error) {
  mounts = {};
  std::vector<std::string_view> lines;
  // Splitting runs while start <= size, so an empty text gives one empty line and a trailing "\n"
  // gives a last empty one. Line numbers count from 1.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  bool dosbox = false;
  // The kind of file is settled over all lines first, because a configuration's first section
  // header may come after lines that a batch file would read.
  for (std::string_view line : lines) dosbox = dosbox || IsSectionLine(Trimmed(line));

  Reader reader{style, home, mounts, error, {}, 0};
  bool inAutoexec = !dosbox;
  bool sawAutoexec = false;
  for (std::string_view rawLine : lines) {
    ++reader.LineNumber;
    std::string_view line = Trimmed(rawLine);
    if (dosbox) {
      if (IsSectionLine(line)) {
        // The name is compared case-blind up to the first "]". Any other section therefore stops
        // reading, and a second [autoexec] resumes it.
        inAutoexec = Lower(line.substr(0, line.find(']') + 1)) == "[autoexec]";
        sawAutoexec = sawAutoexec || inAutoexec;
        continue;
      }
      // These comment forms are recognised only in a configuration.
      if (line.starts_with('#') || line.starts_with('%')) continue;  // the configuration's comments
    }
    if (!inAutoexec) continue;
    while (line.starts_with('@')) line = Trimmed(line.substr(1));
    if (line.starts_with("::")) continue;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string command = CommandName(words[0]);
    bool fine = true;
    // Each command counts only in its own kind of file. REM and any other command match no branch
    // and are passed over.
    if (dosbox && command == "mount") {
      fine = reader.DosboxMount(words);
    } else if (dosbox && command == "imgmount") {
      reader.Note("imgmount: a disk image, not a directory: skipped");
    } else if (!dosbox && (command == "lredir" || command == "lredir2")) {
      fine = reader.Lredir(words);
    }
    // False comes only from Mount refusing a relative directory. The error is already set, and
    // later lines are not read.
    if (!fine) return false;
  }
  // No entries is a failure even when notes explain every skipped line. The message tells apart a
  // configuration without [autoexec], one with no directory mount, and a batch file.
  if (mounts.Drives.empty()) {
    if (dosbox && !sawAutoexec) error = "no [autoexec] section, so no drive is mounted";
    else if (dosbox) error = "no drive is mounted on a directory (mount lines of [autoexec])";
    else error = "no drive is redirected to a directory (lredir lines)";
    return false;
  }
  return true;
}

}  // namespace vz
