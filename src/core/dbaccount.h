#pragma once

// The database account the program, its backup tool and the database
// creation program sign in with: the administrator account with its fixed
// password. The program never asks the user for credentials.
inline constexpr const char *DatabaseUser = "SYSDBA";
inline constexpr const char *DatabasePassword = "quillborn";
