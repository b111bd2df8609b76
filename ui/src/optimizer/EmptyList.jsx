export function EmptyList({ text, testId }) {
  return (
    <p className="type-body py-8 text-center text-slate-500 dark:text-slate-400" data-testid={testId}>
      {text}
    </p>
  );
}
