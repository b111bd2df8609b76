import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { localText } from './cleaners.js';

// The system's own areas (list_system_jobs_cmd's rows), cleaned by the administrator's helper.
// Each row is one job; a job whose tool is missing is not in the answer, so it has no row.
export function systemJobRows(listing) {
  return (Array.isArray(listing?.jobs) ? listing.jobs : [])
    .filter((job) => typeof job?.id === 'string' && job.id !== '')
    .map((job) => ({
      id: job.id,
      label: localText(job.label, job.id),
      sizeKnown: job.size_known === true,
      filesCount: Number(job.files_count) || 0,
      spaceToFree: Number(job.space_to_free) || 0,
    }));
}

// What a row frees, as the preview could measure it without privilege.
export function systemJobFigure(row) {
  if (!row.sizeKnown) return t('cleaner.systemSizeAfterAuthorisation');
  return t('cleaner.systemFigure', { count: formatNumber(row.filesCount), size: formatBytes(row.spaceToFree) });
}

// The question before a job deletes: what goes and how much, or that the size is known only after
// the administrator agreed.
export function systemJobQuestion(row) {
  return row.sizeKnown
    ? t('cleaner.systemQuestion', { name: row.label, figure: systemJobFigure(row) })
    : t('cleaner.systemQuestionUnknown', { name: row.label });
}

// A job's outcome (clean_system_job_cmd's answer) in words: refused and failed are said as such.
export function systemJobOutcome(outcome) {
  const status = outcome?.status;
  if (status === 'done' || status === 'partial') {
    const text = t(status === 'done' ? 'cleaner.systemDone' : 'cleaner.systemPartial', {
      count: formatNumber(Number(outcome.files_deleted) || 0),
      size: formatBytes(Number(outcome.space_freed) || 0),
    });
    return { ok: status === 'done', text };
  }
  if (status === 'not_authorised') return { ok: false, text: t('cleaner.systemNotAuthorised') };
  return { ok: false, text: t('cleaner.systemFailed', { text: localText(outcome?.message, String(status ?? '')) }) };
}
