#include "parts/part_table.h"

static void NoInit() {}
static void NoRender() {}
static void NoSync(int) {}

// Parts are filled in as they are built; until then a slot draws nothing.
DemoPart PartTable[9] = {
    {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync},
    {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync},
    {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync}, {NoInit, NoRender, NoSync},
};
