#include "core/places.h"

#include "store/locations.h"

namespace larkspan {

Places Places::of_this_program() {
    return {store::get_chrome_user_data_dir(), store::get_backup_location_file(),
            store::get_default_backup_root()};
}

}  // namespace larkspan
