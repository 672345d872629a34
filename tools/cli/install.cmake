# Installation of lanseeker-cli beside the window's program under <prefix>/lib/lanseeker (it reads
# config/ModelName.ini beside itself), with a link in <prefix>/bin and the capture capabilities.
install(TARGETS lanseeker-cli RUNTIME DESTINATION lib/lanseeker)
lanseeker_install_model_names()
lanseeker_install_command_link(lanseeker-cli)
# Capture and raw frames only: the command line sends no diagnostics to the log port.
lanseeker_install_capabilities(lib/lanseeker/lanseeker-cli "cap_net_raw+ep")
