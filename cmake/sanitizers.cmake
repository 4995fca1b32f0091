# A build of everything with AddressSanitizer (LeakSanitizer included) and
# UndefinedBehaviorSanitizer; any report fails the program that makes it.
option(OSTREVAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(OSTREVAN_TEST_ENVIRONMENT "")
if(OSTREVAN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(OSTREVAN_TEST_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
