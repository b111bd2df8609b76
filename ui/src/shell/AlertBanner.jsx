// A red banner for a screen's error text; the screen picks the icon.
export function AlertBanner({ text, Icon, testId }) {
  return (
    <div
      role="alert"
      data-testid={testId}
      className="flex items-center gap-3 rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-red-700 dark:border-red-900 dark:bg-red-950/50 dark:text-red-300"
    >
      <Icon className="h-5 w-5 shrink-0" />
      <span className="type-body">{text}</span>
    </div>
  );
}
