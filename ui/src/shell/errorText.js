// The bridge hands failures over as the core's plain text; anything else is shown by its message.
export function errorText(failure) {
  if (typeof failure === 'string') return failure;
  if (failure && typeof failure.message === 'string') return failure.message;
  return String(failure);
}
