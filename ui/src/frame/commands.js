// Every core command the page calls, in one place: a renamed command is changed here only.
export const COMMANDS = Object.freeze({
  analyzeDisk: 'analyze_disk_cmd',
  getHomeDir: 'get_home_dir_cmd',
  findLargeFiles: 'find_large_files_with_progress_cmd',
  deleteFiles: 'delete_files_cmd',
  scanForCleaning: 'scan_for_cleaning_cmd',
  cleanCategory: 'clean_category_cmd',
  diskMap: 'disk_map_cmd',
  cancelDiskMap: 'cancel_disk_map_cmd',
  showInFileManager: 'show_in_file_manager_cmd',
  isClamavAvailable: 'is_clamav_available_cmd',
  getClamavInfo: 'get_clamav_info_cmd',
  initializeClamav: 'initialize_clamav_cmd',
  scanDirectory: 'clamav_scan_directory_cmd',
  cancelScan: 'cancel_clamav_scan_cmd',
  quarantineFiles: 'quarantine_files_cmd',
  listQuarantine: 'list_quarantine_cmd',
  restoreQuarantined: 'restore_quarantined_cmd',
  deleteQuarantined: 'delete_quarantined_cmd',
  systemPerformance: 'get_system_performance_cmd',
  memoryHogs: 'get_memory_hogs_cmd',
  killProcess: 'kill_process_cmd',
  startupPrograms: 'get_startup_programs_cmd',
  disableStartupProgram: 'disable_startup_program_cmd',
  getKeepList: 'get_keep_list_cmd',
  setKeepList: 'set_keep_list_cmd',
  getAllowed: 'get_allowed_cmd',
  allowDetection: 'allow_detection_cmd',
  removeAllowed: 'remove_allowed_cmd',
  getHistory: 'get_history_cmd',
  clearHistory: 'clear_history_cmd',
  exportHistory: 'export_history_cmd',
});

// Answered by the window itself, not by the command table: this program's process and the ones it
// started (the web view's).
export const WINDOW_PROCESSES = 'window_processes';
