#pragma once

namespace tarnwick::common {

// The step numbers each trapped handler reports with its location text (see
// LocationTexts.h, in the same order). Users quote them to support, so a number never
// moves to another step and a freed number is not handed out again. Where a handler
// gives one number to several steps, they are one step to support: a report tells which
// part of the handler failed, not which line.
namespace step {

// location::kMainWindowLoad
namespace mainWindowLoad {
inline constexpr int applySkin = 100;
inline constexpr int titleAndIcon = 104; // title, icon and the boxes' title
inline constexpr int cursorFileExists = 106;
inline constexpr int loadCursor = 108;
inline constexpr int recordSamples = 110;
inline constexpr int recordSamplesAgain = 126;
inline constexpr int listHeader = 128;
inline constexpr int listColumnWidth = 130;
} // namespace mainWindowLoad

// location::kHelp
namespace help {
inline constexpr int showContact = 100;
} // namespace help

// location::kAddFiles
namespace addFiles {
inline constexpr int pickFiles = 100;
inline constexpr int addPicked = 102;
} // namespace addFiles

// location::kAddFolder
namespace addFolder {
inline constexpr int askExtension = 100;
inline constexpr int storeExtension = 102;
inline constexpr int browseFolder = 104;
inline constexpr int storeFolder = 106;
inline constexpr int busyPointer = 108;
inline constexpr int walkFolders = 110;
inline constexpr int addFolderFiles = 112;
inline constexpr int defaultPointer = 114;
} // namespace addFolder

// location::kClearList
namespace clearList {
inline constexpr int clear = 100;
} // namespace clearList

// location::kLoadSamples
namespace loadSamples {
inline constexpr int load = 100;
} // namespace loadSamples

// location::kStartReducing: the run (100-168, 174), then whoever shows windows (170, 172).
namespace startReducing {
inline constexpr int noFiles = 100;
inline constexpr int clearRows = 102;
inline constexpr int reserveRows = 104;
inline constexpr int loadConverter = 106;
inline constexpr int placeConverter = 108;
inline constexpr int converterPath = 110;
inline constexpr int countInputs = 112;
inline constexpr int readInput = 114;
inline constexpr int progressPosition = 116;
inline constexpr int progressCaption = 118;
inline constexpr int pumpEvents = 120;
inline constexpr int busyPointer = 122;
inline constexpr int appendRow = 124;
inline constexpr int sizeBefore = 126;
inline constexpr int workingExtension = 130;
inline constexpr int workingName = 132;
inline constexpr int workingPath = 144;
inline constexpr int workingPathTaken = 146;
inline constexpr int keepWorkingFile = 148;
inline constexpr int converterArguments = 150;
inline constexpr int runConverter = 152;
inline constexpr int converterWroteFile = 154;
inline constexpr int sizeAfter = 156;
inline constexpr int markFailed = 158;
inline constexpr int removeConverter = 162;
inline constexpr int defaultPointer = 164;
inline constexpr int resetProgress = 166;
inline constexpr int resetCaption = 168;
inline constexpr int showResults = 170;
inline constexpr int hideMainWindow = 172;
inline constexpr int noFilesMessage = 174;
} // namespace startReducing

// location::kFolderWalk
namespace folderWalk {
inline constexpr int listFolder = 102;
inline constexpr int walkNextLevel = 104;
inline constexpr int keepSubFolder = 106;
} // namespace folderWalk

// location::kResultsWindowLoad
namespace resultsWindowLoad {
inline constexpr int buttonColours = 100;
inline constexpr int titleAndIcon = 104; // title and icon
inline constexpr int cursorFileExists = 106;
inline constexpr int loadCursor = 108;
inline constexpr int outputFolder = 110;
inline constexpr int previewColumn = 112;
inline constexpr int sizeBeforeColumn = 114;
inline constexpr int sizeAfterColumn = 116;
inline constexpr int previewWidth = 118;
inline constexpr int sizeBeforeWidth = 120;
inline constexpr int sizeAfterWidth = 122;
} // namespace resultsWindowLoad

// location::kSaveResults
namespace saveResults {
inline constexpr int folderMissing = 106;
inline constexpr int openFolder = 108;
inline constexpr int pumpEvents = 110;
inline constexpr int reducedName = 120;
inline constexpr int destination = 130;
inline constexpr int copy = 132; // every copy, its report and the final sync
inline constexpr int done = 136;
inline constexpr int folderMissingMessage = 138;
} // namespace saveResults

// location::kBrowseOutputFolder
namespace browseOutputFolder {
inline constexpr int browse = 100;
inline constexpr int cancelled = 102;
inline constexpr int storeFolder = 104;
inline constexpr int showWithSeparator = 106;
inline constexpr int showAsIs = 108;
} // namespace browseOutputFolder

// location::kBack
namespace back {
inline constexpr int countRows = 100;
inline constexpr int deleteWorkingFile = 102;
inline constexpr int removeRunFolder = 106;
inline constexpr int pumpEvents = 108;
inline constexpr int pumpEventsAgain = 110;
inline constexpr int showMainWindow = 112;
inline constexpr int hide = 114;
} // namespace back

// location::kResultsWindowClose
namespace resultsWindowClose {
inline constexpr int countRows = 100;
inline constexpr int deleteWorkingFile = 102;
inline constexpr int removeRunFolder = 104;
inline constexpr int pumpEvents = 106;
inline constexpr int pumpEventsAgain = 108;
} // namespace resultsWindowClose

} // namespace step

} // namespace tarnwick::common
