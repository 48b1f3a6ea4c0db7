# Quick start on Debian 12: `make run` opens the window, `make test` runs every test.
# Each target installs what is missing first (as root, or through sudo).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# fonts-dejavu-core: the stand-in sans-serif and monospace faces where Segoe UI and
# Consolas are missing.
PACKAGES := cmake make g++ qt6-base-dev libgtest-dev libgmock-dev googletest locales \
	fonts-dejavu-core libxxhash-dev nlohmann-json3-dev pkgconf libdbus-1-dev dbus-daemon \
	systemd
# libxxhash-dev: the one header of xxHash, compiled into the program; nlohmann-json3-dev: the
# JSON library, headers only. libdbus-1-dev: the desktop's notifications (Linux only);
# dbus-daemon: the private session bus of their tests; systemd: systemd-analyze, which
# checks the units the program writes.
WINDOWS_BUILD_PACKAGES := cmake make g++-mingw-w64-x86-64-posix libxxhash-dev nlohmann-json3-dev
# xvfb: a display for the window's tests under Wine.
WINDOWS_PACKAGES := $(WINDOWS_BUILD_PACKAGES) wine64 wine xvfb
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: how CPack finds the programs.
PACKAGE_BUILD_PACKAGES := cmake make g++ qt6-base-dev dpkg-dev file libxxhash-dev \
	nlohmann-json3-dev pkgconf libdbus-1-dev
PACKAGE_CHECK_PACKAGES := desktop-file-utils appstream lintian
# A comma-decimal locale, so the tests can prove the numbers shown ignore the locale.
TEST_LOCALE := de_DE.UTF-8

.PHONY: all deps build run test test-asan test-tsan windows test-windows package check-package \
	windows-package bench bench-large format clean

all: build

deps:
	@scripts/install-packages $(PACKAGES)
	@scripts/ensure-locale $(TEST_LOCALE)

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/qt/larkspan

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The tests built with sanitizers, each in a build folder of its own.
test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLARKSPAN_ASAN=ON -DLARKSPAN_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DLARKSPAN_TSAN=ON -DLARKSPAN_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest --output-on-failure -j $(JOBS)

# The Windows program, cross-built: build-windows-release/larkspan.exe, a single file.
windows:
	@scripts/install-packages $(WINDOWS_BUILD_PACKAGES)
	scripts/build-windows

# The store, platform and core tests and the Win32 window's, cross-built for Windows and
# run under Wine.
test-windows:
	@scripts/install-packages $(PACKAGES) $(WINDOWS_PACKAGES)
	scripts/test-windows

# The Debian package of the Linux program: build-package/larkspan_<version>_amd64.deb.
package:
	@scripts/install-packages $(PACKAGE_BUILD_PACKAGES)
	scripts/build-package

# The package's contents, its menu entry and AppStream data through their validators, and
# lintian.
check-package: package
	@scripts/install-packages $(PACKAGE_CHECK_PACKAGES)
	scripts/check-package

# The portable Windows program in a zip with the README and the licence:
# build-windows-release/larkspan-<version>-windows-x64.zip.
windows-package: windows
	cd build-windows-release && cpack -G ZIP

# Warm cache, cold cache (as root: drop_caches), the window's longest pause, and the
# program against rsync, restic and borg on a profile (bench-large: on a large one).
bench: build
	@scripts/install-packages rsync restic borgbackup
	$(BUILD_DIR)/bench/tree_bench --rounds 9
	$(BUILD_DIR)/bench/tree_bench --rounds 5 --cold
	$(BUILD_DIR)/bench/cache_bench --rounds 5
	$(BUILD_DIR)/bench/manifest_bench --rounds 5
	$(BUILD_DIR)/bench/summary_bench --rounds 5
	$(BUILD_DIR)/bench/list_bench --rounds 5
	$(BUILD_DIR)/bench/front_end_bench $(BUILD_DIR)/src/qt/larkspan --rounds 7
	$(BUILD_DIR)/bench/peer_bench $(BUILD_DIR)/src/qt/larkspan --rounds 5

# The program against rsync, restic and borg on a profile of 200,000 files (some 5 GB and
# half an hour): backup, repeat, restore and list times and peak memory.
bench-large: build
	@scripts/install-packages rsync restic borgbackup
	$(BUILD_DIR)/bench/peer_bench $(BUILD_DIR)/src/qt/larkspan --rounds 3 --files 200000 \
		--backups 10

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-windows build-windows-release build-package
