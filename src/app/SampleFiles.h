#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::common {
class FileList;
struct AppContext;
} // namespace tarnwick::common

namespace tarnwick::app {

// The samples ship in "Samples" beside the program. Which files count as samples is
// recorded once, at the first start, so reduced copies a user saves there later are
// never offered as samples.

// The plain recorded list: the full path of each named sample, joined with "|".
QString SampleListText(const QString& programFolder, const QStringList& names);

// Records the files the sample folder holds now, scrambled, under "Snapshot" (the empty
// text when there are none, so the next start tries again).
void RecordSampleList(const QString& programFolder);

// True when "Snapshot" is absent or empty: the sample list still has to be recorded.
bool SampleListMissing();

// Adds every recorded sample that still exists and is not listed yet, then offers to
// open the sample folder.
void LoadSampleFiles(common::FileList& list, common::AppContext& context);

} // namespace tarnwick::app
