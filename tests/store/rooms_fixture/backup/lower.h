#pragma once
// Named as a file of another room is.
