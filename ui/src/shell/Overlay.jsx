import { motion } from './motion.js';

// A dimmed full-window layer that closes when pressed outside its panel.
export function Overlay({ onClose, className, testId, children, panelMotion }) {
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      data-testid={testId ? `${testId}-overlay` : undefined}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <motion.div
        {...panelMotion}
        role="dialog"
        aria-modal="true"
        data-testid={testId}
        className={'card flex max-h-[80vh] w-full flex-col p-6 ' + className}
      >
        {children}
      </motion.div>
    </div>
  );
}
