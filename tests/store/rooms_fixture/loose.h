#pragma once
// In no room.
