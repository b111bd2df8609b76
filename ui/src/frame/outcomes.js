// The codes the core answers beside its texts (a status, a failure's error_code). The page
// decides by these, never by a text, which may be translated.
export const CANCELLED = 'cancelled';
export const TOO_LARGE = 'too_large';
export const UNREADABLE = 'unreadable';
