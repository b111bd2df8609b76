// One figure with its title, icon and caption; the highlighted card carries the gradient. With
// `entrance` it rises in 0.1 s after the card before it (`index`); without, it is drawn in place
// at once, its figure readable from the first frame.
export function StatCard({
  index,
  title,
  icon,
  value,
  caption,
  children,
  highlight = false,
  entrance = true,
  testId,
  valueTestId,
  captionTestId,
}) {
  return (
    <div
      data-testid={testId}
      style={entrance ? { animationDelay: `${index * 0.1}s` } : undefined}
      className={
        (highlight
          ? 'rounded-[0.75rem] bg-linear-to-r from-blue-700 to-purple-700 p-5 text-white shadow-[0_10px_30px_rgba(0,0,0,0.1)]'
          : 'card p-5') + (entrance ? ' rise-in' : '')
      }
    >
      <div className="mb-3 flex items-center justify-between">
        <span className={'type-subheading ' + (highlight ? 'text-white' : 'text-slate-700 dark:text-slate-300')}>
          {title}
        </span>
        {icon}
      </div>
      <div className="text-2xl font-bold" data-testid={valueTestId}>
        {value}
      </div>
      {children}
      <div
        className={'type-caption mt-1 ' + (highlight ? 'text-white' : 'text-slate-600 dark:text-slate-400')}
        data-testid={captionTestId}
      >
        {caption}
      </div>
    </div>
  );
}
