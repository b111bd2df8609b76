import { Cpu, HardDrive, HeartPulse } from 'lucide-react';
import { motion, riseIn } from '../frame/motion.js';
import { t } from '../frame/i18n.js';
import { gaugeColour, gaugeLabel, gaugeWidth } from './optimizerRules.js';

const GAUGES = [
  { id: 'cpu', field: 'cpu_usage', titleKey: 'optimizer.cpuUsage', Icon: Cpu, iconClass: 'text-blue-500' },
  {
    id: 'memory',
    field: 'memory_usage',
    titleKey: 'optimizer.memoryUsage',
    Icon: HeartPulse,
    iconClass: 'text-purple-500',
  },
  { id: 'disk', field: 'disk_usage', titleKey: 'optimizer.diskUsage', Icon: HardDrive, iconClass: 'text-orange-500' },
];

function Gauge({ index, id, title, Icon, iconClass, value }) {
  return (
    <motion.div {...riseIn(index)} className="card p-5" data-testid={`optimizer-gauge-${id}`}>
      <div className="mb-3 flex items-center gap-2">
        <Icon className={'h-5 w-5 ' + iconClass} />
        <span className="type-subheading text-slate-600 dark:text-slate-300">{title}</span>
      </div>
      <div className="mb-3 text-2xl font-bold" data-testid={`optimizer-gauge-${id}-value`}>
        {gaugeLabel(value)}
      </div>
      <div className="h-2 w-full overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
        <motion.div
          data-testid={`optimizer-gauge-${id}-bar`}
          className={'h-full rounded-full bg-linear-to-r ' + gaugeColour(value)}
          initial={{ width: 0 }}
          animate={{ width: `${gaugeWidth(value)}%` }}
          transition={{ duration: 0.5 }}
        />
      </div>
    </motion.div>
  );
}

export function Gauges({ performance }) {
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
      {GAUGES.map((gauge, index) => (
        <Gauge
          key={gauge.id}
          index={index}
          id={gauge.id}
          title={t(gauge.titleKey)}
          Icon={gauge.Icon}
          iconClass={gauge.iconClass}
          value={performance[gauge.field]}
        />
      ))}
    </div>
  );
}
