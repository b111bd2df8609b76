import { motion, riseIn } from './motion.js';

// One figure with its title, icon and caption; the highlighted card carries the gradient. Without
// `entrance` the card is drawn in place at once, its figure readable from the first frame.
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
    <motion.div
      {...(entrance ? riseIn(index) : { initial: false })}
      data-testid={testId}
      className={
        highlight
          ? 'rounded-[0.75rem] bg-linear-to-r from-blue-700 to-purple-700 p-5 text-white shadow-[0_10px_30px_rgba(0,0,0,0.1)]'
          : 'card p-5'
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
    </motion.div>
  );
}
