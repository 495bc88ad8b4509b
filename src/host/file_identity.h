// What makes a file the same file to its users besides its content: owner, group, mode,
// ACL, extended attributes (the security label among them).
#pragma once

// Gives the new file open as `to` the owner, group, every mode bit, the ACL and the extended
// attributes of the file open as `from`, all through the open descriptors, as cp
// --preserve=all does. False when the new file cannot have all of it: an owner or group this
// user may not give, a set-id bit the system drops, an ACL or attribute the file system or
// this user's rights refuse. Then a rename would hand the file to another identity.
bool give_identity(int from, int to);
