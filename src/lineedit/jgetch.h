// The reading of double-byte keys for the field editor.
#pragma once

// One key as a code: a control code or single byte as read, a Shift-JIS lead byte or DEL
// joined with the byte after it (high byte first).
unsigned short jgetch();
