// The logical drives of one kind, as a mask: bit i stands for drive letter 'A'+i.
#pragma once

// Kinds: 0 fixed, 1 CD-ROM, 2 remote, 3 removable; -1 every logical drive; any other
// value counts as fixed. A drive whose type cannot be told is left out of a filtered mask.
unsigned GetDriveMask(int kind);
