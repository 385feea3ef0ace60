#pragma once

// True while a project timer has a run in progress (lists refuse to delete
// then).
inline bool TimerActive = false;
