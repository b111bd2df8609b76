// Every core event the page may listen for, in one place: the core's table of the same names
// (src/core/event_names.h) is checked against this one, so the page never waits for a name the
// core does not send.
export const EVENTS = Object.freeze({
  scanProgress: 'scan-progress',
  cleanScanProgress: 'clean-scan-progress',
  junkScanProgress: 'junk-scan-progress',
  malwareScanProgress: 'malware-scan-progress',
  diskAnalysisProgress: 'disk-analysis-progress',
  diskMapProgress: 'disk-map-progress',
  duplicatesProgress: 'duplicates-progress',
  clamavScanProgress: 'clamav-scan-progress',
  clamavScanCancelled: 'clamav-scan-cancelled',
  clamavScanSummary: 'clamav-scan-summary',
  signatureUpdateOutput: 'signature-update-output',
});
