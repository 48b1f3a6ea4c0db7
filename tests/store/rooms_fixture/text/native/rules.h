#pragma once
// The text room's own.
