# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): a build that trusts the
# development key is not packaged unless VAHA_ALLOW_DEVELOPMENT_KEY allowed it (at configure
# time, or `cpack -D CPACK_VAHA_ALLOW_DEVELOPMENT_KEY=ON`).
if(CPACK_VAHA_TRUSTS_DEVELOPMENT_KEY AND NOT CPACK_VAHA_ALLOW_DEVELOPMENT_KEY)
    message(FATAL_ERROR
        "vahaPLX: this build trusts the development key (keys/development.pub), whose secret key "
        "is in the repository: anyone could sign an update for it. Configure the site's build "
        "with -DVAHA_UPDATE_PUBLIC_KEY=<the site's update.pub>, or allow it for a test or demo "
        "package with -DVAHA_ALLOW_DEVELOPMENT_KEY=ON.")
endif()
