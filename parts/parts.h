// Entry points of the nine demo parts (parts 1 and 9 share one module with
// two state instances).
#pragma once

void Part1Init();
void Part1Render();
void Part1Sync(int value);
void Part2Init();
void Part2Render();
void Part2Sync(int value);
void Part3Init();
void Part3Render();
void Part3Sync(int value);
void Part4Init();
void Part4Render();
void Part4Sync(int value);
void Part5Init();
void Part5Render();
void Part5Sync(int value);
void Part6Init();
void Part6Render();
void Part6Sync(int value);
void Part7Init();
void Part7Render();
void Part7Sync(int value);
void Part8Init();
void Part8Render();
void Part8Sync(int value);
void Part9Init();
void Part9Render();
void Part9Sync(int value);
