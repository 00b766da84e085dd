// view_table.cpp - the views of files made and not yet unmapped.
#include "view_table.h"

namespace {

// Keeps a fixed table of mapped ranges in which a null start marks a free slot; view_add records
// nothing when the table is full, so view_room is asked first.
struct View {
    const unsigned char *at;
    unsigned n;
};
View views[4];

} // namespace

bool view_room()
{
    for (const View &v : views)
        if (v.at == nullptr)
            return true;
    return false;
}

void view_add(const unsigned char *at, unsigned n)
{
    for (View &v : views)
        if (v.at == nullptr) {
            v.at = at;
            v.n = n;
            return;
        }
}

void view_remove(const unsigned char *at)
{
    for (View &v : views)
        if (v.at == at)
            v.at = nullptr;
}

bool view_holds(const void *address)
{
    const unsigned char *a = static_cast<const unsigned char *>(address);
    // The end is exclusive: 16 bytes at 1000 cover 1000 to 1015.
    for (const View &v : views)
        if (v.at != nullptr && a >= v.at && a < v.at + v.n)
            return true;
    return false;
}
