#include "filelist/FileList.h"

bool ListContains(const FileList& list, const QString& text) {
    for (int i = 1; i <= list.count(); ++i) {
        if (list.itemText(i) == text)
            return true;
    }
    return false;
}
