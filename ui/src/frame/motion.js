// Screens animate through this module: `motion` here is the lightweight component set, whose
// animation features the frame loads once for the whole page (LazyMotion), which keeps the
// bundle small. MotionConfig lets the frame follow the system's reduced-motion setting.
export { m as motion, LazyMotion, MotionConfig, domAnimation } from 'motion/react';

// Shared entrance animations: a card rises 20 px and fades in, each one 0.1 s after the last.
export function riseIn(index = 0, step = 0.1) {
  return {
    initial: { opacity: 0, y: 20 },
    animate: { opacity: 1, y: 0 },
    transition: { duration: 0.3, delay: index * step },
  };
}

export const fadeIn = {
  initial: { opacity: 0 },
  animate: { opacity: 1 },
  transition: { duration: 0.3 },
};
